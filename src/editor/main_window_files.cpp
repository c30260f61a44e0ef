/*
 * Keeps the sheet's label widgets in step with the document's label records, and saves and closes
 * the project. A widget and a record match by position: nulls in label_vector are skipped when
 * counting, so the nth non-null widget shows the nth record. Edits change the records through the
 * document. The handlers that take a record index then redraw, create or delete widgets to match.
 * m_editando is held true during edits, so a redraw does not refill the property panel. Each save
 * shows its own error and returns its result, and confirmarGuardar turns that result into the
 * answer code.
 */
#include "editor/main_window.h"

#include "app/string_tables.h"
#include "platform/exception.h"
#include "platform/file_dialogs.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "project/project_label.h"
#include "project/project_writer.h"
#include "sheet/label_drawing.h"
#include "sheet/mylabel.h"
#include "ui/puntero.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <algorithm>

// Returns -1 for a null label, a label not in the list, or a position past the document's record
// count. Example: with {A, null, B}, B gets 1.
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

// The record is built from the widget's current data, its box and its canvas font.
ProjectLabel TFTallivero::registroDe(const MyLabel& label)
{
    return projectLabelFrom(label, label.caja(), label.fuenteCanvas());
}

// A widget with no record is ignored.
void TFTallivero::guardaEtiqueta(const MyLabel* label)
{
    const qsizetype indice = indiceEnDocumento(label);
    if (indice >= 0)
        m_documento->setEtiqueta(indice, registroDe(*label));
}

// Changes a copy of the stored record and stores it. Returns false when the label has no record,
// and otherwise true only when the stored record differs from the one before.
bool TFTallivero::editaEtiqueta(
    const MyLabel* label, const std::function<void(ProjectLabel&)>& cambio)
{
    const qsizetype indice = indiceEnDocumento(label);
    if (indice < 0)
        return false;
    const ProjectLabel antes = m_documento->etiquetas().at(indice);
    ProjectLabel registro = antes;
    cambio(registro);
    const QScopedValueRollback<bool> editando(m_editando, true);
    m_documento->setEtiqueta(indice, registro);
    return indice < m_documento->etiquetas().size()
        && Documento::diferencias(antes, m_documento->etiquetas().at(indice));
}

// The new picture goes on the widget before the record is edited.
void TFTallivero::editaImagen(
    MyLabel* label, std::optional<QImage> imagen, const std::function<void(ProjectLabel&)>& cambio)
{
    if (!label)
        return;
    if (imagen)
        label->imagen = std::make_unique<QImage>(std::move(*imagen));
    const qsizetype indice = indiceEnDocumento(label);
    // A new picture with an unchanged record still has to be drawn, so only that case reaches
    // muestraRegistro.
    if (editaEtiqueta(label, cambio) || !imagen || indice < 0)
        return;
    muestraRegistro(*label, m_documento->etiquetas().at(indice)); // the same item, drawn anew
}

// Every record is stored again, even when cambio leaves it as it was. m_editando stays true for
// the whole loop.
void TFTallivero::editaEtiquetas(const std::function<void(ProjectLabel&)>& cambio)
{
    const QScopedValueRollback<bool> editando(m_editando, true);
    for (qsizetype i = 0; i < m_documento->etiquetas().size(); ++i) {
        ProjectLabel registro = m_documento->etiquetas().at(i);
        cambio(registro);
        m_documento->setEtiqueta(i, registro);
    }
}

// The inverse of indiceEnDocumento: the indice-th non-null widget. A negative or too large index
// gives nullptr.
MyLabel* TFTallivero::etiquetaEn(qsizetype indice) const
{
    qsizetype i = 0;
    for (MyLabel* label : label_vector) {
        if (!label)
            continue;
        if (i++ == indice)
            return label;
    }
    return nullptr;
}

// Copies the record into the widget, keeping marcoDibujado, then draws it. With dibuja false, a
// non-text label only takes its font and returns without update.
void TFTallivero::muestraRegistro(MyLabel& label, const ProjectLabel& registro, bool dibuja)
{
    const bool marco = label.marcoDibujado;
    static_cast<LabelData&>(label) = registro.data;
    label.marcoDibujado = marco;
    label.fijaCaja(QRect(registro.Left, registro.Top, registro.Width, registro.Height));
    if (esDeTexto(label.Type)) {
        const FuenteEtiqueta fuente = fuenteDeProyecto(registro);
        if (fuente.fuente != label.fuenteCanvas().fuente) // a colour alone leaves the face
            label.setFuenteControl(fuente);
        dibujaTextoRotado(label, label.Texto, fuente, label.Inclinacion, false);
    } else if (!dibuja) {
        label.setFuenteCanvas(fuenteDeProyecto(registro));
        return; // drawn by whoever shows it
    } else if (label.imagenEnBlanco || !label.imagen || label.imagen->isNull()) {
        // The placeholder is drawn with imagenEnBlanco forced true, and the widget's own flag
        // comes back afterwards.
        const bool enBlanco = label.imagenEnBlanco;
        label.imagenEnBlanco = true;
        dibujaImagenEnBlanco(label);
        label.imagenEnBlanco = enBlanco;
    } else {
        try {
            dibujaImagenEtiqueta(label);
        } catch (const Exception&) {
            // A picture that cannot be drawn at the new size: the blank placeholder meanwhile.
            label.imagenEnBlanco = true;
            dibujaImagenEnBlanco(label);
            label.imagenEnBlanco = false;
        }
    }
    label.update();
}

// When nothing differs, nothing happens. When only the box changed and its size is the same, the
// widget is just moved. Any other change redraws it.
void TFTallivero::sigueRegistro(MyLabel& label, const ProjectLabel& registro)
{
    const Documento::Cambios cambios = Documento::diferencias(registroDe(label), registro);
    if (!cambios)
        return;
    if (cambios == Documento::Cambio::Caja
        && label.caja().size() == QSize(registro.Width, registro.Height)) {
        label.mueveCaja(registro.Left, registro.Top); // moved: drawn as it was
        return;
    }
    muestraRegistro(label, registro);
}

// A prepared view is used once: it is cleared here, and the next call builds a new widget.
// Appending keeps the new widget at the same position as the last record.
MyLabel* TFTallivero::hazEtiqueta(const ProjectLabel& registro)
{
    if (MyLabel* preparada = m_vistaPreparada.data()) {
        m_vistaPreparada = nullptr;
        label_vector.append(preparada);
        sigueRegistro(*preparada, registro);
        return preparada;
    }
    // While a project is opening, new widgets are not drawn.
    auto* label = new MyLabel(registro.data.pliegos, Panel2, registro.data.Type, !m_abriendo);
    label_vector.append(label);
    muestraRegistro(*label, registro, !m_abriendo);
    return label;
}

void TFTallivero::etiquetasDelDocumento()
{
    // The list is emptied and the selection cleared before the old widgets are deleted.
    const QList<MyLabel*> antes = label_vector;
    label_vector.clear();
    labelSeleccionado = nullptr;
    qDeleteAll(antes);
    for (const ProjectLabel& registro : m_documento->etiquetas())
        hazEtiqueta(registro);
}

void TFTallivero::etiquetaDelDocumento(qsizetype indice)
{
    if (indice < 0 || indice >= m_documento->etiquetas().size())
        return;
    MyLabel* label = etiquetaEn(indice);
    if (!label)
        return;
    const ProjectLabel registro = m_documento->etiquetas().at(indice);
    // The property panel is refreshed only for the selected label, and only when the change did
    // not come from an edit in progress.
    if (!Documento::diferencias(registroDe(*label), registro))
        return;
    sigueRegistro(*label, registro);
    if (label == labelSeleccionado && !m_editando)
        mostrarPropiedades(label);
}

void TFTallivero::etiquetaAgregadaAlDocumento(qsizetype indice)
{
    // When a widget already stands at that position, nothing is added.
    if (indice < 0 || indice >= m_documento->etiquetas().size() || etiquetaEn(indice))
        return;
    hazEtiqueta(m_documento->etiquetas().at(indice));
}

void TFTallivero::etiquetaQuitadaDelDocumento(qsizetype indice)
{
    // A widget is removed only while widgets outnumber records. Example: 3 widgets and 2 records
    // remove the one at indice, while 2 and 2 ignore the call.
    qsizetype widgets = 0;
    for (const MyLabel* label : std::as_const(label_vector))
        widgets += label ? 1 : 0;
    if (widgets <= m_documento->etiquetas().size())
        return;
    MyLabel* label = etiquetaEn(indice);
    if (!label)
        return;
    label_vector.removeOne(label);
    // A deleted selected label also hides the property group.
    if (label == labelSeleccionado) {
        labelSeleccionado = nullptr;
        GroupBox4->hide();
    }
    delete label;
}

void TFTallivero::mostrarErrorGuardado(const SaveResult& result)
{
    muestraMensaje(this, textoIdioma(83) + result.error, textoIdioma(74));
}

SaveResult TFTallivero::guardarProyecto()
{
    // A project with no name or no path is saved through the save-as dialog.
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
    // An unmodified project answers IdNo without asking.
    if (!m_documento->modificado())
        return IdNo;
    const int answer = platform::messages().systemMessage(this,
        textoIdioma(102) + fileNamePart(m_documento->archivoProyecto()) + QStringLiteral("?"),
        textoIdioma(74), MessageService::Buttons::YesNoCancel, MessageService::Icon::None);
    switch (answer) {
    case IdCancel:
        return IdCancel;
    case IdYes:
        // Yes answers with the save's own code, so a cancelled or failed save can stop the caller.
        return guardarProyecto().answerCode();
    default:
        return IdNo;
    }
}

bool TFTallivero::cerrarProyecto()
{
    // Returns false only when the user cancels.
    if (confirmarGuardar() == IdCancel)
        return false;
    // The widgets go with the records (etiquetasDelDocumento).
    m_documento->setEtiquetas({});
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
    // Marked unmodified last, after the clearing steps and nuevoProyecto.
    m_documento->setModificado(false);
    return true;
}
