#include "fuzz_entries.h"

#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "images/metafile.h"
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

bool wmfPlayer(const uint8_t* data, size_t size)
{
    try {
        return !renderWmf(bytes(data, size)).isNull();
    } catch (const InvalidGraphic&) {
        return false;
    }
}

bool emfPath(const uint8_t* data, size_t size)
{
    try {
        return !renderEmf(bytes(data, size)).isNull();
    } catch (const InvalidGraphic&) {
        return false;
    }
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
    const QByteArray file = bytes(data + 1, size - 1);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        out.write(file);
    }
    // Every decoder runs in this process, where the fuzzer sees it: what the program decodes
    // itself (JPEG, PNG and BMP by their bytes) as the program does, and what the picture helper
    // decodes (metafiles by their names, any other picture by its bytes) as the helper does.
    try {
        if (esMetarchivo(path)) {
            return !(path.endsWith(QLatin1String(".emf")) ? renderEmf(file) : renderWmf(file))
                        .isNull();
        }
        if (!decodedInHelper(path))
            return !leeImagenRaster(path, QSize(300, 300)).isNull();
        return !readRasterHere(path, QSize(300, 300), nullptr).isNull();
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
