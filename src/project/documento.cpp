/*
 * Holds the open label project and converts it to and from its file form. Each setter stores its
 * value through cambia and emits its group's signal (paper, sheets, background, file, modified)
 * only when the value differs. The background image and the whole label list always signal. abre
 * reads a file, clears the document with vacia and fills it with aplica, while proyecto gives the
 * snapshot guarda writes. Single-label edits keep shown text labels in their text's box and report
 * which kinds of settings changed.
 */
#include "project/documento.h"

#include "app/string_tables.h"
#include "labels/label_text.h"
#include "platform/compat.h"
#include "platform/exception.h"
#include "project/project_label.h"
#include "project/project_writer.h"

#include <algorithm>
#include <cmath>

// Each side is rounded to tenths before floatToText formats it: 210.04 gives floor(2100.9) / 10 =
// 210, and 297.06 gives 297.1.
QString textoImprimible(double papermmx, double papermmy)
{
    const auto side = [](double mm) { return compat::floatToText(std::floor(mm * 10 + 0.5) / 10); };
    return side(papermmx) + QStringLiteral(" \u00D7 ") + side(papermmy) + QStringLiteral("  mm");
}

QString fileNamePart(const QString& path)
{
    QString name = path;
    const qsizetype slash
        = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

// Starts with string-table text 101 as its file, the same text vacia and a failed open set.
Documento::Documento(QObject* parent)
    : QObject(parent)
    , m_archivoProyecto(textoIdioma(101))
{
}

Documento::~Documento() = default;

// Every field goes back through its setter, so only values that differ emit; the image and label
// list signal regardless. The modified flag is cleared last.
void Documento::vacia()
{
    setArchivo(textoIdioma(101), true);
    setPrinterName(QString());
    setPaperSize(QString());
    setDmFormName(QString());
    setDmOrientation(0);
    setDmPaperSize(0);
    setPapermmx(0.0);
    setPapermmy(0.0);
    setPrintableArea(QString());
    setNPliegos(0);
    setArchivoImagen(QString());
    setImagenFondo(QImage());
    setImprimirImagen(true);
    setCajaFondo(QRect());
    setBordes(0, 0, 0, 0);
    setAjustePredeterminado(1);
    setEtiquetas({});
    setModificado(false);
}

// dmFormName is not part of the file form. The scale written is always kDocumentScale, and the
// background box is split into four coordinates.
ProjectDocument Documento::proyecto() const
{
    ProjectDocument doc;
    doc.PrinterName = m_PrinterName;
    doc.dmOrientation = m_dmOrientation;
    doc.dmPaperSize = m_dmPaperSize;
    doc.PaperSize = m_PaperSize;
    doc.PrintableArea = m_PrintableArea;
    doc.papermmx = m_papermmx;
    doc.papermmy = m_papermmy;
    doc.n_pliegos = m_n_pliegos;
    doc.archivoImagen = m_archivoImagen;
    doc.ImprimirImagen = m_imprimirImagen;
    doc.img_Left = m_cajaFondo.x();
    doc.img_Top = m_cajaFondo.y();
    doc.img_Width = m_cajaFondo.width();
    doc.img_Height = m_cajaFondo.height();
    doc.borde_left = m_borde_left;
    doc.borde_top = m_borde_top;
    doc.borde_right = m_borde_right;
    doc.borde_bottom = m_borde_bottom;
    doc.ajuste_predeterminado = m_ajuste_predeterminado;
    doc.escala = kDocumentScale;
    doc.labels = m_etiquetas;
    return doc;
}

// If the file cannot be read or its bytes are refused, the document is left as it was. The
// document is cleared only after the bytes are accepted. An error from aplica marks the result
// failed even though the bytes parsed.
ProjectReadResult Documento::abre(const QString& path)
{
    const ProjectFileBytes archivo = readProjectFile(path);
    if (!archivo.ok()) {
        ProjectReadResult fallo;
        fallo.failed = true;
        fallo.refused = true;
        fallo.error = archivo.reason;
        return fallo;
    }
    ProjectReadResult leido = readProjectBytes(archivo.bytes, ProjectDocument(), kDocumentScale);
    if (leido.refused)
        return leido;
    vacia();
    const QString error = aplica(path, leido);
    if (!error.isEmpty()) {
        leido.failed = true;
        leido.error = error;
    }
    return leido;
}

QString Documento::aplica(const QString& path, const ProjectReadResult& leido)
{
    // A value the file does not give stays as the empty project has it; the background's path,
    // margins and fit mode are the file's or none.
    const ProjectDocument& doc = leido.document;
    // Cleared first, so a file without these keys keeps no background, margins or fit mode from
    // before.
    setArchivoImagen(QString());
    setImagenFondo(QImage());
    setBordes(0, 0, 0, 0);
    setAjustePredeterminado(1);
    setArchivo(path, false);
    if (leido.has(ProjectKey::PrinterName))
        setPrinterName(doc.PrinterName);
    if (leido.has(ProjectKey::DmOrientation))
        setDmOrientation(doc.dmOrientation);
    if (leido.has(ProjectKey::DmPaperSize))
        setDmPaperSize(doc.dmPaperSize);
    if (leido.has(ProjectKey::PaperSize))
        setPaperSize(doc.PaperSize);
    if (leido.has(ProjectKey::NPliegos))
        setNPliegos(doc.n_pliegos);
    if (leido.has(ProjectKey::PaperMmX))
        setPapermmx(doc.papermmx);
    if (leido.has(ProjectKey::PaperMmY))
        setPapermmy(doc.papermmy);
    if (leido.has(ProjectKey::Path))
        setArchivoImagen(doc.archivoImagen);
    if (leido.has(ProjectKey::ImprimirImagen))
        setImprimirImagen(doc.ImprimirImagen);
    // Each coordinate of the background box comes from the file only when its key is present; the
    // others stay as they were.
    const QRect antes = m_cajaFondo;
    setCajaFondo(QRect(leido.has(ProjectKey::ImgLeft) ? doc.img_Left : antes.x(),
        leido.has(ProjectKey::ImgTop) ? doc.img_Top : antes.y(),
        leido.has(ProjectKey::ImgWidth) ? doc.img_Width : antes.width(),
        leido.has(ProjectKey::ImgHeight) ? doc.img_Height : antes.height()));
    // Margins and fit mode are set from doc whether or not their keys were read.
    setBordes(doc.borde_left, doc.borde_top, doc.borde_right, doc.borde_bottom);
    setAjustePredeterminado(doc.ajuste_predeterminado);
    // A whole project shows every number and text label on its first sheet: its text written,
    // its box sized to it. A number its numeral system cannot write stops that; the project is
    // then untitled, as after a read that failed part way.
    QList<ProjectLabel> etiquetas = doc.labels;
    QString error;
    // A partial read skips formatting altogether. If one label's first sheet cannot be shown,
    // every label is put back unformatted, not only the failing one.
    if (!leido.failed) {
        for (ProjectLabel& label : etiquetas) {
            try {
                muestraPrimerPliego(label);
            } catch (const Exception& e) {
                error = e.message();
                etiquetas = doc.labels;
                break;
            }
        }
    }
    setEtiquetas(etiquetas);
    // Untitled after a failed read or a failed format. Only a full success computes the
    // printable-area text from the paper size.
    if (leido.failed || !error.isEmpty())
        setArchivo(textoIdioma(101), true);
    else
        setPrintableArea(textoImprimible(m_papermmx, m_papermmy));
    // Cleared last, so the document as loaded counts as unmodified whatever the setters above
    // emitted.
    setModificado(false);
    return error;
}

SaveResult Documento::guarda(const QString& path)
{
    // The path and modified flag change only on success, so a failed save keeps the old file name
    // and the modified mark.
    const SaveResult result = saveProjectFile(path, proyecto());
    if (result.isSaved()) {
        setArchivo(path, false);
        setModificado(false);
    }
    return result;
}

namespace
{

// Stores value into field; true when it changed.
template<typename T> bool cambia(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void Documento::setPrinterName(const QString& name)
{
    if (cambia(m_PrinterName, name))
        emit papelCambiado();
}

void Documento::setPaperSize(const QString& name)
{
    if (cambia(m_PaperSize, name))
        emit papelCambiado();
}

void Documento::setDmFormName(const QString& name)
{
    if (cambia(m_dmFormName, name))
        emit papelCambiado();
}

void Documento::setDmOrientation(int16_t orientation)
{
    if (cambia(m_dmOrientation, orientation))
        emit papelCambiado();
}

void Documento::setDmPaperSize(int32_t code)
{
    if (cambia(m_dmPaperSize, code))
        emit papelCambiado();
}

void Documento::setPapermmx(double mm)
{
    if (cambia(m_papermmx, mm))
        emit papelCambiado();
}

void Documento::setPapermmy(double mm)
{
    if (cambia(m_papermmy, mm))
        emit papelCambiado();
}

void Documento::setPrintableArea(const QString& text)
{
    if (cambia(m_PrintableArea, text))
        emit papelCambiado();
}

void Documento::setNPliegos(uint32_t pliegos)
{
    if (cambia(m_n_pliegos, pliegos))
        emit pliegosCambiados(pliegos);
}

void Documento::setArchivoImagen(const QString& path)
{
    if (cambia(m_archivoImagen, path))
        emit fondoCambiado();
}

void Documento::setImprimirImagen(bool imprimir)
{
    if (cambia(m_imprimirImagen, imprimir))
        emit fondoCambiado();
}

void Documento::setCajaFondo(const QRect& caja)
{
    if (cambia(m_cajaFondo, caja))
        emit fondoCambiado();
}

void Documento::setBordes(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // cambia comes first in each line so all four fields are always stored. With cambio first, ||
    // would skip the remaining fields once one had changed. A single fondoCambiado covers all
    // four.
    bool cambio = cambia(m_borde_left, left);
    cambio = cambia(m_borde_top, top) || cambio;
    cambio = cambia(m_borde_right, right) || cambio;
    cambio = cambia(m_borde_bottom, bottom) || cambio;
    if (cambio)
        emit fondoCambiado();
}

void Documento::setAjustePredeterminado(int32_t ajuste)
{
    if (cambia(m_ajuste_predeterminado, ajuste))
        emit fondoCambiado();
}

void Documento::setImagenFondo(const QImage& imagen)
{
    // There is no comparison: every call counts as a change. m_revisionFondo grows by one each
    // time, so a holder can tell a new image from one it already has.
    m_imagenFondo = imagen;
    ++m_revisionFondo;
    emit fondoCambiado();
}

void Documento::setEtiquetas(const QList<ProjectLabel>& etiquetas)
{
    m_etiquetas = etiquetas;
    emit etiquetasCambiadas();
}

// Sorts two labels' differences into four flags: label settings, box, font, and run state (text,
// current value or item, sheets, failed items). Several flags can be set at once, and identical
// labels give an empty set.
Documento::Cambios Documento::diferencias(const ProjectLabel& antes, const ProjectLabel& despues)
{
    const LabelData& a = antes.data;
    const LabelData& d = despues.data;
    Cambios cambios;
    if (a.Type != d.Type || a.Desde != d.Desde || a.Hasta != d.Hasta || a.Incremento != d.Incremento
        || a.Digitos != d.Digitos || a.CompletarCon != d.CompletarCon
        || a.TextoPrevio != d.TextoPrevio || a.TextoSig != d.TextoSig
        || a.Inclinacion != d.Inclinacion || a.Alignment != d.Alignment
        || a.Numeracion != d.Numeracion || a.vData != d.vData
        || a.imagenEnBlanco != d.imagenEnBlanco || a.colorFuente != d.colorFuente)
        cambios |= Cambio::Ajustes;
    if (antes.Left != despues.Left || antes.Top != despues.Top || antes.Width != despues.Width
        || antes.Height != despues.Height || antes.cajaMostrada != despues.cajaMostrada)
        cambios |= Cambio::Caja;
    if (antes.fontName != despues.fontName || antes.fontSize != despues.fontSize
        || antes.fontStyle != despues.fontStyle || antes.fontColor != despues.fontColor)
        cambios |= Cambio::Fuente;
    if (a.Texto != d.Texto || a.valorActual != d.valorActual || a.pliegos != d.pliegos
        || a.datoActual != d.datoActual || a.indiceDatoActual != d.indiceDatoActual
        || a.datosFallidos != d.datosFallidos)
        cambios |= Cambio::Estado;
    return cambios;
}

namespace
{

// A number or text label shown (cajaMostrada) is shown in the box of its text, at its corner.
ProjectLabel enCajaDeTexto(const ProjectLabel& etiqueta)
{
    // Labels that are hidden, or not of a text type, keep their stored box. Others take
    // cajaDelTexto's box, so a shown text label is stored with its text's box.
    if (!etiqueta.cajaMostrada || !esDeTexto(etiqueta.data.Type))
        return etiqueta;
    ProjectLabel r = etiqueta;
    const QRect caja = cajaDelTexto(r, false);
    r.Left = caja.x();
    r.Top = caja.y();
    r.Width = caja.width();
    r.Height = caja.height();
    return r;
}

} // namespace

void Documento::setEtiqueta(qsizetype indice, const ProjectLabel& etiqueta)
{
    if (indice < 0 || indice >= m_etiquetas.size())
        return;
    // Compared after the box is recomputed, so an edit whose box the text overrides, and nothing
    // else, emits no signal.
    const ProjectLabel nueva = enCajaDeTexto(etiqueta);
    const Cambios cambios = diferencias(m_etiquetas.at(indice), nueva);
    m_etiquetas[indice] = nueva;
    if (cambios)
        emit etiquetaCambiada(indice, cambios);
}

void Documento::agregaEtiqueta(const ProjectLabel& etiqueta)
{
    m_etiquetas.append(enCajaDeTexto(etiqueta));
    // The new label is always appended, so its index is size - 1.
    emit etiquetaAgregada(m_etiquetas.size() - 1);
}

void Documento::quitaEtiqueta(qsizetype indice)
{
    // An out-of-range index is ignored and emits nothing.
    if (indice < 0 || indice >= m_etiquetas.size())
        return;
    m_etiquetas.removeAt(indice);
    emit etiquetaQuitada(indice);
}

QString Documento::nombre() const
{
    return fileNamePart(m_archivoProyecto);
}

void Documento::setArchivo(const QString& path, bool sinNombre)
{
    bool cambio = cambia(m_archivoProyecto, path);
    cambio = cambia(m_sinNombre, sinNombre) || cambio;
    if (cambio)
        emit archivoCambiado();
}

void Documento::aplicaIdioma()
{
    // Only an untitled document follows a language change: its file text becomes the new
    // language's text 101. A named file keeps its path.
    if (m_sinNombre && !m_archivoProyecto.isEmpty())
        setArchivo(textoIdioma(101), true);
}

void Documento::setModificado(bool modificado)
{
    if (cambia(m_modificado, modificado))
        emit modificadoCambiado(modificado);
}
