#include "editor/main_window.h"

#include "app/string_tables.h"
#include "platform/file_dialogs.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "project/project_label.h"
#include "project/project_writer.h"
#include "sheet/mylabel.h"
#include "ui/puntero.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

#include <algorithm>

qsizetype TFTallivero::indiceEnDocumento(const MyLabel* label) const
{
    if (!label)
        return -1;
    qsizetype indice = 0;
    for (const MyLabel* l : label_vector) {
        if (l == label)
            return indice < m_documento->etiquetas().size() ? indice : -1;
        if (l) // a null entry is no label (the print checks report it)
            ++indice;
    }
    return -1;
}

ProjectLabel TFTallivero::registroDe(const MyLabel& label)
{
    return projectLabelFrom(label, label.caja(), label.fuenteCanvas());
}

void TFTallivero::guardaEtiqueta(const MyLabel* label)
{
    const qsizetype indice = indiceEnDocumento(label);
    if (indice >= 0)
        m_documento->setEtiqueta(indice, registroDe(*label));
}

void TFTallivero::guardaEtiquetas()
{
    for (const MyLabel* label : std::as_const(label_vector))
        guardaEtiqueta(label);
}

void TFTallivero::mostrarErrorGuardado(const SaveResult& result)
{
    muestraMensaje(this, textoIdioma(83) + result.error, textoIdioma(74));
}

SaveResult TFTallivero::guardarProyecto()
{
    if (m_documento->sinNombre() || m_documento->archivoProyecto().isEmpty())
        return guardarComo();
    const SaveResult result = m_documento->guarda(m_documento->archivoProyecto());
    if (!result.isSaved())
        mostrarErrorGuardado(result);
    return result;
}

SaveResult TFTallivero::guardarComo()
{
    // The name with its extension: the dialog adds its default extension only to a name that has
    // none, so "rifa.2024" would be saved without ".tlq".
    const qsizetype slash = std::max(m_documento->archivoProyecto().lastIndexOf(QLatin1Char('/')),
        m_documento->archivoProyecto().lastIndexOf(QLatin1Char('\\')));
    const QString path = platform::fileDialogs().saveFile(this, SaveDialog1.title,
        SaveDialog1.filter, m_documento->archivoProyecto().mid(slash + 1), SaveDialog1.defaultExt);
    if (path.isEmpty())
        return SaveResult::cancelled();
    const SaveResult result = m_documento->guarda(path);
    if (!result.isSaved())
        mostrarErrorGuardado(result);
    return result;
}

int TFTallivero::confirmarGuardar()
{
    if (!m_documento->modificado())
        return IdNo;
    const int answer = platform::messages().systemMessage(this,
        textoIdioma(102) + fileNamePart(m_documento->archivoProyecto()) + QStringLiteral("?"),
        textoIdioma(74), MessageService::Buttons::YesNoCancel, MessageService::Icon::None);
    switch (answer) {
    case IdCancel:
        return IdCancel;
    case IdYes:
        return guardarProyecto().answerCode();
    default:
        return IdNo;
    }
}

bool TFTallivero::cerrarProyecto()
{
    if (confirmarGuardar() == IdCancel)
        return false;
    const QList<MyLabel*> labels = label_vector;
    label_vector.clear();
    labelSeleccionado = nullptr;
    m_documento->setEtiquetas({});
    qDeleteAll(labels);
    // The clipboard label belongs to the closed project.
    labelCopiado.reset();
    Image1->clear();
    IncluirImagen->setChecked(false);
    LblFile->setText(textoIdioma(0));
    m_documento->setImagenFondo(QImage());
    cargoFondo.libera();
    ListBox1->clear();
    ListBox2->clear();
    PageControl1->setCurrentIndex(0);
    nuevoProyecto();
    m_documento->setModificado(false);
    return true;
}
