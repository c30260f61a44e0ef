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

ProjectDocument TFTallivero::documentoProyecto() const
{
    ProjectDocument doc;
    doc.PrinterName = PrinterName;
    doc.dmOrientation = dmOrientation;
    doc.dmPaperSize = dmPaperSize;
    doc.PaperSize = LabelPapel->text();
    doc.PrintableArea = LabelImprimible->text();
    doc.papermmx = papermmx;
    doc.papermmy = papermmy;
    doc.n_pliegos = n_pliegos;
    doc.archivoImagen = archivoImagen;
    doc.ImprimirImagen = IncluirImagen->isChecked();
    doc.img_Left = cajaFondo().x();
    doc.img_Top = cajaFondo().y();
    doc.img_Width = cajaFondo().width();
    doc.img_Height = cajaFondo().height();
    doc.borde_left = borde_left;
    doc.borde_top = borde_top;
    doc.borde_right = borde_right;
    doc.borde_bottom = borde_bottom;
    doc.ajuste_predeterminado = ajuste_predeterminado;
    doc.escala = scale();
    for (const MyLabel* label : label_vector)
        doc.labels.append(projectLabelFrom(*label, label->caja(), label->fuenteCanvas()));
    return doc;
}

void TFTallivero::mostrarErrorGuardado(const SaveResult& result)
{
    muestraMensaje(this, textoIdioma(83) + result.error, textoIdioma(74));
}

SaveResult TFTallivero::guardarProyecto()
{
    if (proyectoSinNombre || archivoProyecto.isEmpty())
        return guardarComo();
    const SaveResult result = saveProjectFile(archivoProyecto, documentoProyecto());
    if (result.isSaved())
        setModificado(false);
    else
        mostrarErrorGuardado(result);
    return result;
}

SaveResult TFTallivero::guardarComo()
{
    // The name with its extension: the dialog adds its default extension only to a name that has
    // none, so "rifa.2024" would be saved without ".tlq".
    const qsizetype slash = std::max(archivoProyecto.lastIndexOf(QLatin1Char('/')),
        archivoProyecto.lastIndexOf(QLatin1Char('\\')));
    const QString path = platform::fileDialogs().saveFile(this, SaveDialog1.title,
        SaveDialog1.filter, archivoProyecto.mid(slash + 1), SaveDialog1.defaultExt);
    if (path.isEmpty())
        return SaveResult::cancelled();
    const SaveResult result = saveProjectFile(path, documentoProyecto());
    if (!result.isSaved()) {
        mostrarErrorGuardado(result);
        return result;
    }
    archivoProyecto = path;
    proyectoSinNombre = false;
    actualizarTitulo();
    setModificado(false);
    return result;
}

int TFTallivero::confirmarGuardar()
{
    if (!modificado())
        return IdNo;
    const int answer = platform::messages().systemMessage(this,
        textoIdioma(102) + fileNamePart(archivoProyecto) + QStringLiteral("?"), textoIdioma(74),
        MessageService::Buttons::YesNoCancel, MessageService::Icon::None);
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
    qDeleteAll(labels);
    // The clipboard label belongs to the closed project.
    labelCopiado.reset();
    Image1->clear();
    IncluirImagen->setChecked(false);
    LblFile->setText(textoIdioma(0));
    imagenFondo.reset();
    cargoFondo.libera();
    ListBox1->clear();
    ListBox2->clear();
    PageControl1->setCurrentIndex(0);
    nuevoProyecto();
    setModificado(false);
    return true;
}
