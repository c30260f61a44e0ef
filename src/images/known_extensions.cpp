/*
 * Lists the extensions the loader accepts, finds a path's extension and matches it against them.
 */
#include "images/known_extensions.h"

const QStringList& extensionesConocidas()
{
    static const QStringList list {
        QStringLiteral(".png"),
        QStringLiteral(".jpg"),
        QStringLiteral(".jpeg"),
        QStringLiteral(".bmp"),
        QStringLiteral(".tif"),
        QStringLiteral(".tiff"),
        QStringLiteral(".wmf"),
        QStringLiteral(".emf"),
        QStringLiteral(".gif"),
        QStringLiteral(".pdf"),
        QStringLiteral(".xps"),
    };
    return list;
}

bool imagenConocida(QString extension)
{
    // Only A-Z are lowered, so ".JPG" matches while any other character must already match
    // exactly.
    for (QChar& c : extension) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return extensionesConocidas().contains(extension);
}

QString fileExtension(const QString& path)
{
    const qsizetype slash
        = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Also true with neither dot nor slash (-1 ≤ -1); for "a.b/c", dot 1 ≤ slash 3 gives empty.
    if (dot <= slash)
        return {};
    return path.mid(dot);
}
