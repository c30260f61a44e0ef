#pragma once

// Reading back a printed PDF with poppler's command-line tools.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace pdf
{

inline QString ejecuta(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(programa, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Number of pages; -1 when the file cannot be read.
inline int paginas(const QString& path)
{
    const QString info = ejecuta(QStringLiteral("pdfinfo"), { path });
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page size in points.
inline QSizeF tamanoPagina(const QString& path)
{
    const QString info = ejecuta(QStringLiteral("pdfinfo"), { path });
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The text of every page, each simplified (runs of blanks and line breaks made one blank).
inline QStringList textos(const QString& path)
{
    const QString todo = ejecuta(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    QStringList paginas = todo.split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    for (QString& p : paginas)
        p = p.simplified();
    return paginas;
}

// The names of the fonts embedded in the file, subset prefixes removed ("NotoSansCJKsc-Regular").
inline QStringList fuentes(const QString& path)
{
    const QString lista = ejecuta(QStringLiteral("pdffonts"), { path });
    QStringList nombres;
    const QStringList lineas = lista.split(QLatin1Char('\n'));
    for (qsizetype i = 2; i < lineas.size(); ++i) { // after the heading and its rule
        QString nombre = lineas.at(i).section(QLatin1Char(' '), 0, 0);
        if (nombre.size() > 7 && nombre.at(6) == QLatin1Char('+'))
            nombre = nombre.mid(7);
        if (!nombre.isEmpty())
            nombres << nombre;
    }
    return nombres;
}

struct Palabra {
    int pagina = 0; // from 0
    QString texto;
    QRectF caja; // points, from the page's top-left corner
};

inline QList<Palabra> palabras(const QString& path)
{
    const QString xml = ejecuta(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), path, QStringLiteral("-") });
    QList<Palabra> lista;
    QXmlStreamReader r(xml);
    int pagina = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("page")) {
            ++pagina;
        } else if (r.name() == QLatin1String("word")) {
            const auto a = r.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            lista.append({ pagina, r.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1)) });
        }
    }
    return lista;
}

struct ImagenPdf {
    int pagina = 0; // from 1
    int objeto = 0;
    int ancho = 0;
    int alto = 0;
    QString codificacion; // "image" (lossless), "jpeg", ...
    int ppiX = 0; // pixels per inch as drawn on the page
};

// Every image drawn, in page order; an image embedded once and drawn on several pages shows
// the same object number on each.
inline QList<ImagenPdf> imagenes(const QString& path)
{
    const QString listado = ejecuta(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path });
    QList<ImagenPdf> lista;
    const QStringList lineas = listado.split(QLatin1Char('\n'));
    for (qsizetype i = 2; i < lineas.size(); ++i) {
        const QStringList c = lineas[i].simplified().split(QLatin1Char(' '));
        if (c.size() < 12 || c[2] != QLatin1String("image"))
            continue;
        lista.append(
            { c[0].toInt(), c[10].toInt(), c[3].toInt(), c[4].toInt(), c[8], c[12].toInt() });
    }
    return lista;
}

inline double mmAPuntos(double mm)
{
    return mm * 72.0 / 25.4;
}

} // namespace pdf
