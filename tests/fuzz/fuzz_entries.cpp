#include "fuzz_entries.h"

#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "images/metafile.h"
#include "images/picture_decoder.h"
#include "platform/exception.h"
#include "platform/text_lines.h"
#include "project/project_reader.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <array>

namespace fuzzing
{

namespace
{

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace

void initialize(int* argc, char*** argv)
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application lives as long as the process and is never destroyed: libFuzzer leaves
    // through exit(), after which Qt's own globals are already gone.
    new QGuiApplication(*argc, *argv);
}

namespace
{

// The bytes as a metafile decoded by the picture helper, as the program decodes them: the helper
// may end or be refused (a message), the fuzzed process must not.
bool throughHelper(const uint8_t* data, size_t size, DecoderKind kind)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(
        kind == DecoderKind::Emf ? QStringLiteral("picture.emf") : QStringLiteral("picture.wmf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        return !decodeInHelper(kind, path).image.isNull();
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

bool wmfPlayer(const uint8_t* data, size_t size)
{
    return throughHelper(data, size, DecoderKind::Wmf);
}

bool emfPath(const uint8_t* data, size_t size)
{
    return throughHelper(data, size, DecoderKind::Emf);
}

bool pictureLoader(const uint8_t* data, size_t size)
{
    static const std::array<const char*, 9> extensions { ".png", ".jpg", ".bmp", ".gif", ".tif",
        ".wmf", ".emf", ".jpeg", ".tiff" };
    if (size == 0)
        return false;
    static QTemporaryDir folder;
    const QString path
        = folder.filePath(QStringLiteral("picture") + extensions[data[0] % extensions.size()]);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    QImage picture;
    try {
        return loadImage(path, picture) && !picture.isNull();
    } catch (const Exception&) {
        return false;
    } catch (const ImageFormatException&) {
        return false;
    }
}

void projectReader(const uint8_t* data, size_t size)
{
    const DocumentScale scale { 1920, 508, 1920, 508 };
    readProjectBytes(bytes(data, size), ProjectDocument {}, scale);
}

void textLines(const uint8_t* data, size_t size)
{
    const QStringList lines = textFileLines(bytes(data, size));
    Q_UNUSED(lines);
}

} // namespace fuzzing
