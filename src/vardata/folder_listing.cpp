/*
 * Collects the image files of chosen folders and writes them as a list file. listaImagenesCarpetas
 * scans, filters, sorts and removes duplicates. textoListaImagenes builds the bytes, and
 * escribeListaImagenes stores them under a fixed name, normally in the folder from
 * carpetaTemporalPrivada.
 */
#include "vardata/folder_listing.h"

#include "images/known_extensions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

QStringList listaImagenesCarpetas(const QStringList& folders)
{
    QStringList paths;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // Hidden and system files are included. NoSort is used because the whole result is sorted
        // afterwards.
        const QStringList entries = dir.entryList(
            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QString& entry : entries) {
            const QString path = dir.filePath(entry);
            if (QFileInfo(path).isFile() && imagenConocida(fileExtension(path)))
                paths.append(path);
        }
    }
    // Case-insensitive order, with ties broken by the case-sensitive comparison. For example,
    // "A.png" comes before "a.png", so exact duplicates from a repeated folder end up next to each
    // other for std::unique.
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

QByteArray textoListaImagenes(const QStringList& paths)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& path : paths) {
        bytes += path.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

ListaEscrita escribeListaImagenes(const QString& folder, const QStringList& paths)
{
    ListaEscrita result;
    if (folder.isEmpty()) {
        result.error = QStringLiteral("No temporary folder could be created.");
        return result;
    }
    // The name is fixed, so each listing replaces the previous one in the same folder.
    result.path = QDir(folder).filePath(QStringLiteral("tlq1.txt"));
    QSaveFile file(result.path);
    const QByteArray bytes = textoListaImagenes(paths);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

QString carpetaTemporalPrivada()
{
    // QTemporaryDir creates its folder with mode 0700 and removes it with its contents at exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tallivero-XXXXXX"));
    return dir.isValid() ? dir.path() : QString();
}
