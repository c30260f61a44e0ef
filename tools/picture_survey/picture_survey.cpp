// Loads every picture of a folder through the program's own loader and writes a table, one row a
// file, so that a survey of real pictures can be run again after any change:
//
//   tallivero_picture_survey [--references DIR] [--save DIR] [--out FILE.csv]
//                            [--compare EARLIER.csv] [--fit WxH] FOLDER
//
// Columns: file; result ("loaded", or "refused: " and the message the user would see); the
// picture's size; the milliseconds the load took; the picture helper's processor time for it in
// milliseconds and the most memory it held meanwhile in megabytes (its resident set; empty for
// a picture the program decodes itself, and for a helper that was ended); what the loader told the
// user about parts it could not draw; and, when DIR/<file>.png exists for --references, the
// measures against that reference (mean difference 0-255 and SSIM on a 400-pixel downscale, and the
// share of inked pixels in each). --save writes each loaded picture as DIR/<file>.png. --compare
// reads a table this program wrote earlier and adds, for each file, its result and mean difference
// then and "further" where the picture is now further from its reference (by 0.3 or more) or no
// longer loads. --fit draws each metafile to fit within W × H pixels, as a label or background
// printed that large draws it (an A4 page at 600 dpi: --fit 4961x7016), instead of at the size the
// window shows it; other pictures are read at their own size either way. A summary goes to the
// standard error. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "picture_measures.h"

#include "images/known_extensions.h"
#include "images/load_image.h"
#include "images/picture_decoder.h"
#include "platform/exception.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <exception>

#include <unistd.h>

namespace
{

// Keeps what a load tells the user instead of showing it.
class RecordingHost : public ImageLoadHost
{
public:
    void beginBusy() override { }
    void endBusy() override { }
    void showProgress(const QString&) override { }
    void hideProgress() override { }
    void showNotice(const QString& text) override { notices << text; }
    QStringList notices;
};

QString csvField(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// The processor time (user and system) a process used so far, in milliseconds; -1 when it
// cannot be read.
qint64 processorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (close < 0 || fields.size() < 13)
        return -1;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / ticks;
}

// The most memory a process held (its resident set's peak since the last resetPeak), in
// megabytes; -1 when it cannot be read.
qint64 peakMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

void resetPeak(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (pid > 0 && clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int usage(FILE* to = stderr)
{
    std::fprintf(to,
        "usage: tallivero_picture_survey [--references DIR] [--save DIR] [--out FILE.csv] "
        "[--compare EARLIER.csv] [--fit WxH] FOLDER\n"
        "Loads every picture of FOLDER as the program does and writes a table, a row a file.\n"
        "  --references DIR  compare each picture with DIR/<file>.png\n"
        "  --save DIR        write each loaded picture as DIR/<file>.png\n"
        "  --out FILE.csv    the table (standard output without it)\n"
        "  --compare FILE    an earlier table: mark files further from their reference\n"
        "  --fit WxH         draw metafiles to fit within W x H pixels, as print does\n"
        "                    (an A4 page at 600 dpi: 4961x7016)\n");
    return to == stderr ? 2 : 0;
}

// "WxH" as a size of at least a pixel a side; an invalid size otherwise.
QSize readSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool w = false, h = false;
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(&w), parts[1].toInt(&h)) : QSize();
    return w && h && !size.isEmpty() ? size : QSize();
}

// The fields of one line of a table csvField wrote.
QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size()
            && line.at(i + 1) == QLatin1Char('"')) {
            field += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// An earlier table's result and mean difference, by file.
struct Earlier {
    QString result;
    QString meanDifference;
};
QHash<QString, Earlier> readEarlier(const QString& path)
{
    QHash<QString, Earlier> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    const QStringList header = csvFields(in.readLine());
    const qsizetype result = header.indexOf(QStringLiteral("result"));
    const qsizetype mad = header.indexOf(QStringLiteral("mad"));
    while (!in.atEnd()) {
        const QStringList fields = csvFields(in.readLine());
        if (result < 0 || mad < 0 || fields.size() <= std::max(result, mad))
            continue;
        rows.insert(fields.first(), { fields.at(result), fields.at(mad) });
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString references, save, out, compare, folder;
    QSize fit;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return usage(stdout);
        if (arg == QLatin1String("--fit") && !args.isEmpty()) {
            fit = readSize(args.takeFirst());
            if (!fit.isValid())
                return usage();
        } else if ((arg == QLatin1String("--references") || arg == QLatin1String("--save")
                       || arg == QLatin1String("--out") || arg == QLatin1String("--compare"))
            && !args.isEmpty()) {
            (arg == QLatin1String("--references")    ? references
                    : arg == QLatin1String("--save") ? save
                    : arg == QLatin1String("--out")  ? out
                                                     : compare)
                = args.takeFirst();
        } else if (!arg.startsWith(QLatin1String("--")) && folder.isEmpty()) {
            folder = arg;
        } else {
            return usage();
        }
    }
    if (folder.isEmpty())
        return usage();
    const QDir dir(folder);
    if (!dir.exists()) {
        std::fprintf(stderr, "tallivero_picture_survey: no folder %s\n", qPrintable(folder));
        return 2;
    }
    if (!save.isEmpty())
        QDir().mkpath(save);

    QFile table;
    if (out.isEmpty()) {
        if (!table.open(stdout, QIODevice::WriteOnly))
            return 2;
    } else {
        table.setFileName(out);
        if (!table.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "tallivero_picture_survey: cannot write %s\n", qPrintable(out));
            return 2;
        }
    }
    QTextStream stream(&table);
    const QHash<QString, Earlier> earlier
        = compare.isEmpty() ? QHash<QString, Earlier>() : readEarlier(compare);
    if (!compare.isEmpty() && earlier.isEmpty()) {
        std::fprintf(stderr, "tallivero_picture_survey: no table in %s\n", qPrintable(compare));
        return 2;
    }
    stream << "file,result,size_px,ms,helper_cpu_ms,helper_peak_mb,notices,mad,ssim,ink_ours,"
              "ink_ref";
    if (!compare.isEmpty())
        stream << ",result_before,mad_before,further";
    stream << '\n';
    int further = 0;

    RecordingHost host;
    setImageLoadHost(&host);
    int loaded = 0, refused = 0, noticed = 0, far = 0, total = 0;
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : files) {
        if (!imagenConocida(fileExtension(name).toLower()))
            continue;
        ++total;
        host.notices.clear();
        QImage picture;
        QString result = QStringLiteral("loaded");
        const qint64 helperBefore = pictureHelperProcess();
        const qint64 cpuBefore = processorMs(helperBefore);
        resetPeak(helperBefore);
        QElapsedTimer clock;
        clock.start();
        try {
            if (!loadImage(dir.filePath(name), picture, fit))
                result = QStringLiteral("refused: not loaded");
        } catch (const std::exception& e) {
            result = QStringLiteral("refused: ") + QString::fromUtf8(e.what());
        } catch (const Exception& e) {
            result = QStringLiteral("refused: [%1] %2").arg(e.className(), e.message());
        }
        const qint64 ms = clock.elapsed();
        QString helperCpu, helperPeak;
        if (decodedInHelper(dir.filePath(name))) {
            // A helper started for this picture counts its own start-up too.
            const qint64 helper = pictureHelperProcess();
            const qint64 cpu = processorMs(helper);
            const qint64 peak = peakMb(helper);
            if (cpu >= 0)
                helperCpu = QString::number(cpu - (helper == helperBefore ? cpuBefore : 0));
            if (peak >= 0)
                helperPeak = QString::number(peak);
        }
        const bool ok = result == QLatin1String("loaded");
        ok ? ++loaded : ++refused;
        if (!host.notices.isEmpty())
            ++noticed;
        QString measures = QStringLiteral(",,,");
        if (ok && !references.isEmpty()) {
            const QImage reference(QDir(references).filePath(name + QStringLiteral(".png")));
            if (!reference.isNull()) {
                const PictureMeasures m = measurePicture(picture, reference);
                if (m.meanDifference > 25)
                    ++far;
                measures = QStringLiteral("%1,%2,%3,%4")
                               .arg(m.meanDifference, 0, 'f', 1)
                               .arg(m.ssim ? QString::number(*m.ssim, 'f', 2) : QString())
                               .arg(m.inkOurs, 0, 'f', 4)
                               .arg(m.inkReference, 0, 'f', 4);
            }
        }
        if (ok && !save.isEmpty())
            picture.save(QDir(save).filePath(name + QStringLiteral(".png")));
        stream << csvField(name) << ',' << csvField(result) << ','
               << (ok ? QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())
                      : QString())
               << ',' << ms << ',' << helperCpu << ',' << helperPeak << ','
               << csvField(host.notices.join(QStringLiteral(" | "))) << ',' << measures;
        if (!compare.isEmpty()) {
            const Earlier then = earlier.value(name);
            const QString mad = measures.section(QLatin1Char(','), 0, 0);
            bool nowRead = false, thenRead = false;
            const double now = mad.toDouble(&nowRead);
            const double before = then.meanDifference.toDouble(&thenRead);
            const bool worse = (then.result == QLatin1String("loaded") && !ok)
                || (nowRead && thenRead && now >= before + 0.3);
            if (worse)
                ++further;
            stream << ',' << csvField(then.result) << ',' << then.meanDifference << ','
                   << (worse ? QStringLiteral("further") : QString());
        }
        stream << '\n';
        stream.flush();
    }
    setImageLoadHost(nullptr);
    std::fprintf(stderr, "files=%d loaded=%d refused=%d with_notices=%d far_from_reference=%d",
        total, loaded, refused, noticed, far);
    if (!compare.isEmpty())
        std::fprintf(stderr, " further_than_before=%d", further);
    std::fprintf(stderr, "\n");
    return 0;
}
