/*
 * Turns a ProjectDocument into the key=value lines of a project file and writes them to disk.
 * projectFileBytes builds the whole file in memory through LineWriter: the format version, the
 * [Impresora] and [Imagen] sections, then one [Etiqueta_n] block per label from writeLabel.
 * saveProjectFile hands those bytes to writeFileAtomically, which calls writeFileDurably and turns
 * its status into a SaveResult with a message for the user.
 */
#include "project/project_writer.h"

#include "platform/compat.h"
#include "platform/durable_file.h"
#include "platform/version.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>

namespace
{

// A text value with every CR and LF replaced by a blank: a value never ends its line early.
QString oneLine(QString value)
{
    // The loop works by reference on the copy taken by value, so the caller's string stays
    // unchanged.
    for (QChar& c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return value;
}

// Distance in tenths of a millimetre, to one decimal place with halves going up.
double tenthsOfMm(long double mm)
{
    // Long double holds the product before rounding; for example 12.345 mm gives floor(1234.5 +
    // 0.5) = 1235, divided by 10 to 123.5 tenths.
    return double(std::floor(mm * 100.0L + 0.5L) / 10.0L);
}

QString fontStyleText(const ProjectFontStyle& style)
{
    // With no style flag set the text stays empty, and the Font_style= line has no value.
    QString text;
    if (style.bold)
        text += QLatin1String("fsBold|");
    if (style.italic)
        text += QLatin1String("fsItalic|");
    if (style.underline)
        text += QLatin1String("fsUnderline");
    if (style.strikeOut)
        text += QLatin1String("fsStrikeOut");
    return text;
}

// Collects the file as UTF-8 bytes, one key and value per line, each ending in a bare LF; doubles
// are written with compat::formatG.
class LineWriter
{
public:
    void header(const char* line)
    {
        m_bytes += line;
        m_bytes += '\n';
    }
    void text(const char* key, const QString& value)
    {
        m_bytes += key;
        m_bytes += oneLine(value).toUtf8();
        m_bytes += '\n';
    }
    void number(const char* key, qint64 value)
    {
        m_bytes += key;
        m_bytes += QByteArray::number(value);
        m_bytes += '\n';
    }
    void number(const char* key, double value)
    {
        m_bytes += key;
        m_bytes += compat::formatG(value).toLatin1();
        m_bytes += '\n';
    }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

void writeVariableData(LineWriter& out, const QStringList& items)
{
    // The count line comes before its items, and an empty list still writes vDataSize=0.
    out.number("vDataSize=", qint64(items.size()));
    for (const QString& item : items)
        out.text("vDataItem=", item);
}

void writeLabel(LineWriter& out, const ProjectLabel& label, const DocumentScale& escala)
{
    const LabelData& d = label.data;
    // Positions are stored in document pixels and saved as tenths of a millimetre through the
    // document's scale.
    const double xMm = tenthsOfMm(escala.pxToMmX(label.Left));
    const double yMm = tenthsOfMm(escala.pxToMmY(label.Top));

    // Only LabelTexto writes its list; other text kinds go straight to Texto=.
    if (esDeTexto(d.Type)) {
        out.number("Type=", qint64(d.Type));
        if (d.Type == LabelTexto)
            writeVariableData(out, d.vData);
        out.text("Texto=", d.Texto);
        out.number("X_mm=", xMm);
        out.number("Y_mm=", yMm);
        out.number("Width=", qint64(label.Width));
        out.number("Desde=", qint64(d.Desde));
        out.number("Hasta=", qint64(d.Hasta));
        out.number("Incremento=", qint64(d.Incremento));
        out.number("Digitos=", qint64(d.Digitos));
        // The fill character is written as a one-character string.
        out.text("CompletarCon=", QString(QChar(d.CompletarCon)));
        out.text("TextoPrevio=", d.TextoPrevio);
        out.text("TextoSig=", d.TextoSig);
        out.text("Font_name=", label.fontName);
        out.number("Font_size=", qint64(label.fontSize));
        out.text("Font_style=", fontStyleText(label.fontStyle));
        // fontColor holds red in its low byte, green in the next, blue in the third; 0x0000FF
        // gives r=255, g=0, b=0.
        out.number("Font_color_r=", qint64(label.fontColor & 0xFF));
        out.number("Font_color_g=", qint64((label.fontColor >> 8) & 0xFF));
        out.number("Font_color_b=", qint64((label.fontColor >> 16) & 0xFF));
        out.number("Inclinacion=", qint64(d.Inclinacion));
        out.number("Alignment=", qint64(d.Alignment));
        out.number("Numeracion=", qint64(d.Numeracion));
        return;
    }
    // Image labels, and any kind the reader would not know: the reader only understands the
    // image block after the kind 2.
    out.number("Type=", qint64(LabelImagen));
    writeVariableData(out, d.vData);
    out.number("X_mm=", xMm);
    out.number("Y_mm=", yMm);
    out.number("Width=", qint64(label.Width));
    out.number("Height=", qint64(label.Height));
    // The flag is written as 1 or 0.
    out.number("imagenEnBlanco=", qint64(d.imagenEnBlanco ? 1 : 0));
}

} // namespace

int32_t projectFormatVersion()
{
    ExeVersion version;
    getExeVersion(version);
    // A program of version 3.2 writes 302, the number the reader compares against 103 and 301.
    return 100 * version.major + version.minor;
}

QByteArray projectFileBytes(const ProjectDocument& doc)
{
    LineWriter out;
    // A UTF-8 byte order mark comes before the first line.
    out.bytes() += "\xEF\xBB\xBF";
    out.number("major_minor_version=", qint64(projectFormatVersion()));
    out.header("[Impresora]");
    out.text("PrinterName=", doc.PrinterName);
    out.number("dmOrientation=", qint64(doc.dmOrientation));
    out.number("dmPaperSize=", qint64(doc.dmPaperSize));
    out.text("PaperSize=", doc.PaperSize);
    out.text("PrintableArea=", doc.PrintableArea);
    out.number("papermmx=", doc.papermmx);
    out.number("papermmy=", doc.papermmy);
    out.number("n_pliegos=", qint64(doc.n_pliegos));
    out.header("[Imagen]");
    out.text("Path=", doc.archivoImagen);
    out.number("ImprimirImagen=", qint64(doc.ImprimirImagen ? 1 : 0));
    out.number("img_Left=", qint64(doc.img_Left));
    out.number("img_Top=", qint64(doc.img_Top));
    out.number("img_Width=", qint64(doc.img_Width));
    out.number("img_Height=", qint64(doc.img_Height));
    out.number("borde_left=", qint64(doc.borde_left));
    out.number("borde_top=", qint64(doc.borde_top));
    out.number("borde_right=", qint64(doc.borde_right));
    out.number("borde_bottom=", qint64(doc.borde_bottom));
    out.number("ajuste_predeterminado=", qint64(doc.ajuste_predeterminado));
    for (qsizetype i = 0; i < doc.labels.size(); ++i) {
        // Sections are numbered from 0 in the order of doc.labels, and every label is written with
        // the document's own scale.
        out.bytes() += "[Etiqueta_" + QByteArray::number(i) + "]\n";
        writeLabel(out, doc.labels[i], doc.escala);
    }
    out.bytes() += "\r\n";
    return out.bytes();
}

SaveResult writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // The native form of the path is only used in the messages.
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty())
        return SaveResult::failed(QStringLiteral("Cannot create file \"\". No file name given."));
    const DurableWrite written = writeFileDurably(path, bytes);
    // CannotWrite, and any status not listed here, reaches the final return with the "Cannot write
    // file" message.
    switch (written.status) {
    case DurableWrite::Written:
        return SaveResult::saved();
    case DurableWrite::CannotCreate:
        return SaveResult::failed(
            QStringLiteral("Cannot create file \"%1\". %2").arg(shown, written.reason));
    case DurableWrite::CannotWrite:
        break;
    }
    return SaveResult::failed(
        QStringLiteral("Cannot write file \"%1\". %2").arg(shown, written.reason));
}

SaveResult saveProjectFile(const QString& path, const ProjectDocument& doc)
{
    // The whole file is built in memory before writeFileAtomically is called.
    return writeFileAtomically(path, projectFileBytes(doc));
}
