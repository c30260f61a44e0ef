#include "images/load_image.h"

#include "app/string_tables.h"
#include "app/work_state.h"
#include "images/bilingual.h"
#include "images/image_format_exception.h"
#include "images/known_extensions.h"
#include "images/metafile.h"
#include "images/metafile_wait.h"
#include "images/picture_decoder.h"
#include "images/raster_checks.h"
#include "platform/converter.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/wait_off_thread.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>

namespace
{

ImageLoadHost* g_host = nullptr;
int g_busyDepth = 0;
std::atomic<int> g_resolution { 200 };

constexpr qint64 kMaxDocumentPng = 40'000'000;
constexpr int kProgressAfterMs = 500;

// The hourglass, the held ruler timer and the locked page control for one load.
class BusyState
{
public:
    BusyState()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_cursor = true;
        }
        if (g_busyDepth++ == 0 && g_host)
            g_host->beginBusy();
    }
    ~BusyState()
    {
        if (--g_busyDepth == 0 && g_host)
            g_host->endBusy();
        if (m_cursor)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    bool m_cursor = false;
};

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Opens path for reading or throws FileOpenError with the reason.
void openForReading(QFile& file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists()) {
        throw FileOpenError(bilingual("No se puede abrir el archivo \"%1\". No existe.",
            "Cannot open file \"%1\". It does not exist.")
                                .arg(nativePath(file.fileName())));
    }
    // Only a regular file can hold a picture: a pipe would block the opening and a device
    // (such as a link to /dev/zero) would be read without end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = info.isDir() ? QStringLiteral("Is a directory")
            : !info.isFile()                ? QStringLiteral("Not a regular file")
                                            : file.errorString();
        throw FileOpenError(
            bilingual("No se puede abrir el archivo \"%1\". %2", "Cannot open file \"%1\". %2")
                .arg(nativePath(file.fileName()), reason));
    }
}

// Transparent parts land on white, as on paper. One-bit, 8-bit indexed and grey pictures stay
// in their compact formats (a 1200 dpi greyscale A4 scan takes 139 MB instead of 557 MB);
// 16-bit grey becomes 8-bit grey; everything else becomes 32-bit RGB.
QImage opaqueOnWhite(QImage image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: {
        QImage flat = image;
        QList<QRgb> table = flat.colorTable();
        for (QRgb& c : table) {
            const int a = qAlpha(c);
            const auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            c = qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c)));
        }
        flat.setColorTable(table);
        return flat;
    }
    case QImage::Format_Grayscale8:
        return image;
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        break;
    }
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    if (image.format() == QImage::Format_ARGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied) {
        // Laid on white in place: a picture near the limit never needs a second copy.
        QImage flat = std::move(image);
        flat.convertTo(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < flat.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < flat.width(); ++x) {
                const QRgb c = line[x];
                const int white = 255 - qAlpha(c);
                line[x] = qRgb(qRed(c) + white, qGreen(c) + white, qBlue(c) + white);
            }
        }
        flat.reinterpretAsFormat(QImage::Format_RGB32);
        return flat;
    }
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// Bits per pixel of the picture kept for a decoded format (see opaqueOnWhite).
int keptDepth(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return 8;
    default:
        return 32;
    }
}

QString dimensions(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

[[noreturn]] void tooLarge(const QString& path, QSize size)
{
    throw InvalidGraphic(bilingual("La imagen \"%1\" tiene %2 píxeles: se cargan imágenes de hasta "
                                   "%3 millones de píxeles que ocupen hasta %4 MB.",
        "The picture \"%1\" has %2 pixels: pictures load up to %3 million pixels taking up to "
        "%4 MB.")
                             .arg(nativePath(path), dimensions(size))
                             .arg(kImageMaxPixels / 1'000'000)
                             .arg(kImageAllocationLimitMb));
}

// A picture read in part is refused rather than shown or printed as if it were whole: its
// missing rows come out grey, and a run would print that on every sheet without a word.
[[noreturn]] void cutShort(const QString& path)
{
    throw InvalidGraphic(bilingual("La imagen \"%1\" está incompleta: el archivo termina antes "
                                   "que la imagen, y una parte de ella no se puede leer.",
        "The picture \"%1\" is incomplete: the file ends before the picture does, and part of it "
        "cannot be read.")
                             .arg(nativePath(path)));
}

// The size that fits size within bound with its proportions kept, each side at least 1; size
// itself when it fits already or bound is empty.
QSize fitWithin(QSize size, QSize bound)
{
    if (bound.isEmpty() || (size.width() <= bound.width() && size.height() <= bound.height()))
        return size;
    const double f
        = std::min(double(bound.width()) / size.width(), double(bound.height()) / size.height());
    return QSize(std::max(1, int(std::lround(size.width() * f))),
        std::max(1, int(std::lround(size.height() * f))));
}

// Reads the raster picture at path. kind is the format the program decodes it as (JPEG, PNG or
// BMP, by its bytes, and only with that reader) within kInProgramDecodeLimitMb, or Other in the
// picture helper, where Qt's readers choose by the bytes among all they have.
// The size Qt's JPEG reader decodes a picture of size at when asked for scaled (fitting within
// bound): libjpeg scales by 1/2, 1/4 or 1/8 while decoding, the largest of them that still
// gives at least the size asked for; the rest is scaled afterwards.
QSize decodedJpegSize(QSize size, QSize bound)
{
    const QSize wanted = fitWithin(size, bound);
    if (wanted == size || wanted.isEmpty())
        return size;
    const int ratio = std::min(size.width() / wanted.width(), size.height() / wanted.height());
    const int denominator = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    return QSize((size.width() + denominator - 1) / denominator,
        (size.height() + denominator - 1) / denominator);
}

QImage readRaster(const QString& path, QSize bound, QSize* upright, RasterKind kind)
{
    QFile file(path);
    openForReading(file);
    QImageReader reader(&file);
    if (kind != RasterKind::Other) {
        reader.setFormat(readerFormat(kind));
        reader.setAutoDetectImageFormat(false);
    }
    // Cameras and phones store a picture as the sensor saw it and say in its EXIF orientation
    // how it is turned; every viewer shows it upright, and so does the program.
    reader.setAutoTransform(true);
    // Qt's readers judge a picture at 4 bytes a pixel whatever its format: room for the most
    // pixels allowed. The limits of our own below are in the picture's real formats. The limit
    // is one for every reader of the process: set once, so readers on other threads only read it.
    constexpr int64_t kMb = 1024 * 1024;
    static std::once_flag limite;
    std::call_once(limite,
        [] { QImageReader::setAllocationLimit(int((kImageMaxPixels * 4 + kMb - 1) / kMb)); });
    // The header's size, when the format gives one, is judged before anything is decoded.
    const QSize size = reader.size();
    // A reader whose header could not be read may answer with a value that is no format at all
    // (the JPEG reader's is never set then): the format is only asked for a header that gave a
    // size, and taken as a number first, so it never indexes a table.
    QImage::Format format = QImage::Format_Invalid;
    if (size.isValid()) {
        const int formatValue = int(reader.imageFormat());
        if (formatValue > 0 && formatValue < QImage::NImageFormats)
            format = QImage::Format(formatValue);
    }
    constexpr int64_t kLimitBytes = int64_t(kImageAllocationLimitMb) * kMb;
    const auto bytes = [](QSize s, int depth) {
        return (int64_t(s.width()) * depth + 31) / 32 * 4 * s.height();
    };
    const auto keptBytes = [&bytes](QSize s, QImage::Format f) { return bytes(s, keptDepth(f)); };
    const int decodedDepth
        = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    // What the picture takes at its peak, judged before anything is allocated: as decoded, and
    // a copy in the kept format when the decoded one cannot become it in place (see
    // opaqueOnWhite) or the reader turns it upright.
    const bool inPlace = format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32
        || (keptDepth(format) < 32 && format != QImage::Format_Grayscale16);
    const bool turnedAtAll = reader.transformation() != QImageIOHandler::TransformationNone;
    const int64_t peak
        = bytes(size, decodedDepth) + (inPlace && !turnedAtAll ? 0 : keptBytes(size, format));
    if (size.isValid()
        && (int64_t(size.width()) * size.height() > kImageMaxPixels
            || keptBytes(size, format) > kLimitBytes || peak > kLimitBytes))
        tooLarge(path, size);
    // In the program a picture is decoded within a budget of its own, judged from its header:
    // a JPEG at the reduced size its decoder reads it at for bound (a half, a quarter or an
    // eighth of its own, see decodedJpegSize), a PNG or BMP whole, however small its file (a
    // decompression bomb is refused here, before a byte of it is decoded).
    if (kind != RasterKind::Other && size.isValid()) {
        const QSize decoded = kind == RasterKind::Jpeg ? decodedJpegSize(size, bound) : size;
        const double ratio
            = double(decoded.width()) * decoded.height() / (double(size.width()) * size.height());
        const int64_t decodePeak = int64_t(std::ceil(double(peak) * ratio));
        if (decodePeak > int64_t(kInProgramDecodeLimitMb) * kMb) {
            throw InvalidGraphic(messageText(Message::PictureOverDecodeBudget)
                                     .arg(nativePath(path), dimensions(size))
                                     .arg((decodePeak + kMb - 1) / kMb)
                                     .arg(kInProgramDecodeLimitMb));
        }
    }
    // The reader scales in the file's own orientation, before it turns the picture upright.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize uprightSize = turned ? size.transposed() : size;
    bool scaledOnRead = false;
    if (size.isValid()) {
        const QSize scaled = fitWithin(uprightSize, bound);
        scaledOnRead = scaled != uprightSize;
        if (scaledOnRead)
            reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    const QByteArray readAs = reader.format(); // empty once read
    QImage image = reader.read();
    if (image.isNull()) {
        const QString reason = reader.errorString();
        if (size.isValid()) {
            throw InvalidGraphic(bilingual("No se puede leer la imagen \"%1\" (%2 píxeles): %3",
                "Cannot read the picture \"%1\" (%2 pixels): %3")
                                     .arg(nativePath(path), dimensions(size), reason));
        }
        throw InvalidGraphic(
            bilingual("No se puede leer la imagen \"%1\": %2", "Cannot read the picture \"%1\": %2")
                .arg(nativePath(path), reason));
    }
    if (readAs == "jpeg" && !jpegComplete(file))
        cutShort(path);
    if (int64_t(image.width()) * image.height() > kImageMaxPixels
        || keptBytes(image.size(), image.format()) > kLimitBytes)
        tooLarge(path, image.size());
    QSize full = image.size();
    if (scaledOnRead) {
        full = uprightSize;
    } else if (fitWithin(image.size(), bound) != image.size()) {
        // A format that gives no size before decoding is scaled once decoded.
        image = image.scaled(
            fitWithin(image.size(), bound), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QSize decodedSize = image.size();
    QImage kept = opaqueOnWhite(std::move(image));
    if (kept.isNull())
        tooLarge(path, decodedSize);
    if (upright)
        *upright = full;
    return kept;
}

// A metafile drawn by the picture helper, to fit within requested when that is valid (see
// loadImage); its notices go to the host. The window's events go on meanwhile
// (drawWhileWaiting); a null picture when the user cancelled the waiting.
QImage readMetafile(const QString& path, bool enhanced, QSize requested = {})
{
    {
        QFile file(path);
        openForReading(file);
    }
    const DecoderKind kind = enhanced ? DecoderKind::Emf : DecoderKind::Wmf;
    QStringList notices;
    std::optional<QImage> drawn = drawWhileWaiting(
        [kind, path, requested](QStringList* told) {
            DecodedPicture decoded = decodeInHelper(kind, path, requested);
            if (told)
                *told += decoded.notices;
            return std::move(decoded.image);
        },
        notices);
    if (!drawn)
        return {}; // cancelled
    for (const QString& notice : std::as_const(notices)) {
        if (g_host)
            g_host->showNotice(notice);
    }
    return std::move(*drawn);
}

// A raster picture read here when its bytes show JPEG, PNG or BMP, or else by the picture helper.
QImage readPicture(const QString& path, QSize bound = {}, QSize* upright = nullptr)
{
    {
        QFile file(path);
        openForReading(file);
    }
    const RasterKind kind = rasterKindOfFile(path);
    if (kind != RasterKind::Other)
        return readRaster(path, bound, upright, kind);
    DecodedPicture decoded = decodeInHelper(DecoderKind::Raster, path, bound);
    if (upright)
        *upright = decoded.original;
    return std::move(decoded.image);
}

// A picture loadImage reads: by the program when its bytes show JPEG, PNG or BMP; else by the
// picture helper while the window's events go on (drawWhileWaiting), a null picture when the
// user cancelled the waiting.
QImage loadPicture(const QString& path)
{
    {
        QFile file(path);
        openForReading(file);
    }
    const RasterKind kind = rasterKindOfFile(path);
    if (kind != RasterKind::Other)
        return readRaster(path, {}, nullptr, kind);
    QStringList notices;
    std::optional<QImage> drawn = drawWhileWaiting(
        [path](QStringList*) { return std::move(decodeInHelper(DecoderKind::Raster, path).image); },
        notices);
    return drawn ? std::move(*drawn) : QImage();
}

QString conversionFailure(const ConversionResult& result)
{
    switch (result.status) {
    case ConversionResult::Status::NotFound:
        return bilingual("No se encontró el programa de conversión mutool (paquete mupdf-tools).",
            "The converter program mutool (package mupdf-tools) was not found.");
    case ConversionResult::Status::StartFailed:
        return bilingual("No se pudo iniciar el programa de conversión: %1",
            "The converter program could not be started: %1")
            .arg(result.detail);
    default: {
        QString text = bilingual("El programa de conversión no pudo convertir el documento "
                                 "(código de salida %1).",
            "The converter program could not convert the document "
            "(exit code %1).")
                           .arg(result.exitCode);
        if (!result.detail.isEmpty())
            text += QLatin1Char('\n') + result.detail;
        return text;
    }
    }
}

bool convertDocument(const QString& path, QImage& dest)
{
    if (conversionEnCurso()) {
        throw Exception(bilingual("Hay otro documento en conversión; espere a que termine.",
            "Another document is being converted; wait until it ends."));
    }
    const QString document = QFileInfo(path).absoluteFilePath();
    {
        QFile probe(document);
        openForReading(probe);
    }
    // A private folder of this user (mode 0700) holds the page; it goes when the load ends.
    QTemporaryDir folder(conversionFolderTemplate());
    if (!folder.isValid()) {
        throw Exception(bilingual(
            "No se pudo crear una carpeta temporal: %1", "Cannot create a temporary folder: %1")
                            .arg(folder.errorString()));
    }
    const QString png = folder.filePath(conversionPageName());
    const std::atomic<bool>& abort = work().stopFlag();
    Converter& converter = platform::converter();

    const WorkGuard running(WorkState::Kind::Converting);
    auto task = [&converter, &abort, document, png]() {
        const int dpi = g_resolution.load();
        ConversionResult result = converter.convertFirstPage(document, png, dpi, abort);
        if (result.status == ConversionResult::Status::Converted && dpi == 200
            && QFileInfo(png).size() > kMaxDocumentPng) {
            g_resolution = 72;
            result = converter.convertFirstPage(document, png, 72, abort);
        }
        return result;
    };
    std::future<ConversionResult> pending = std::async(std::launch::async, task);

    struct ProgressGuard {
        bool shown = false;
        ~ProgressGuard()
        {
            if (g_host)
                g_host->hideProgress();
        }
    } progress;
    QElapsedTimer clock;
    clock.start();
    platform::waitOffThread(
        [&pending](std::chrono::milliseconds step) {
            return pending.wait_for(step) == std::future_status::ready;
        },
        [&] {
            if (!progress.shown && clock.elapsed() >= kProgressAfterMs) {
                progress.shown = true;
                if (g_host)
                    g_host->showProgress(textoIdioma(123));
            }
            return platform::handlePendingEvents();
        });
    const ConversionResult result = pending.get();
    switch (result.status) {
    case ConversionResult::Status::Converted:
        try {
            return loadPng(png, dest);
        } catch (Exception& e) {
            // The user knows the document, not the page it was converted to.
            e.setMessage(QString(e.message()).replace(nativePath(png), nativePath(path)));
            throw;
        }
    case ConversionResult::Status::Cancelled:
        return false;
    default:
        throw Exception(conversionFailure(result));
    }
}

} // namespace

void setImageLoadHost(ImageLoadHost* host)
{
    g_host = host;
}

ImageLoadHost* imageLoadHost()
{
    return g_host;
}

bool conversionEnCurso()
{
    return work().running(WorkState::Kind::Converting);
}

int resolucionDocumentos()
{
    return g_resolution.load();
}

void setResolucionDocumentos(int dpi)
{
    g_resolution = dpi;
}

bool loadPng(const QString& path, QImage& dest)
{
    if (path.isEmpty())
        return false;
    dest = readPicture(path);
    return true;
}

bool esImagenRaster(const QString& path)
{
    const QString extension = fileExtension(path).toLower();
    auto is = [&extension](const char* literal) { return extension == QLatin1String(literal); };
    return is(".gif") || is(".jpg") || is(".jpeg") || is(".png") || is(".bmp") || is(".tif")
        || is(".tiff");
}

bool esMetarchivo(const QString& path)
{
    const QString extension = fileExtension(path).toLower();
    return extension == QLatin1String(".wmf") || extension == QLatin1String(".emf");
}

QImage leeImagenRaster(const QString& path, QSize limite, QSize* original)
{
    return readPicture(path, limite, original);
}

bool loadImage(const QString& path, QImage& dest, QSize requested)
{
    if (path.isEmpty())
        return false;
    const BusyState busy;
    const QString extension = fileExtension(path).toLower();
    auto is = [&extension](const char* literal) { return extension == QLatin1String(literal); };
    if (esImagenRaster(path)) {
        QImage picture = loadPicture(path);
        if (picture.isNull())
            return false;
        dest = std::move(picture);
        return true;
    }
    if (is(".wmf") || is(".emf")) {
        QImage picture = readMetafile(path, is(".emf"), requested);
        if (picture.isNull())
            return false;
        dest = std::move(picture);
        return true;
    }
    if (is(".pdf") || is(".xps")) {
        QImage page;
        if (!convertDocument(path, page))
            return false;
        dest = std::move(page);
        return true;
    }
    throw ImageFormatException();
}

bool decodedInHelper(const QString& path)
{
    return esMetarchivo(path) || rasterKindOfFile(path) == RasterKind::Other;
}

QImage readRasterHere(const QString& path, QSize bound, QSize* original)
{
    return readRaster(path, bound, original, RasterKind::Other);
}
