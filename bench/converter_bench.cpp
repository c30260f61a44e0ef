// The converter's memory on a large page: `mutool draw` with the program's own arguments (in
// bands of 1000 rows) beside the same command without bands, in the same run.
// Usage: tallivero_converter_bench [WIDTH_PT HEIGHT_PT DPI]; A0 (2384 x 3370 pt) at 200 dpi by
// default. Last line: page_pt=WxH dpi=D banded_mb=X whole_mb=Y ratio=R banded_s=S whole_s=T

#include "platform/converter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>

namespace
{

// A one-page PDF of the given size with a filled rectangle.
QByteArray pagePdf(int width, int height)
{
    const QByteArray content = QByteArray("1 0 0 rg 50 50 ") + QByteArray::number(width - 100) + ' '
        + QByteArray::number(height - 100) + " re f\n";
    QList<QByteArray> objects {
        "<</Type/Catalog/Pages 2 0 R>>",
        "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + QByteArray::number(width) + ' '
            + QByteArray::number(height) + "]/Contents 4 0 R>>",
        "<</Length " + QByteArray::number(content.size()) + ">>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<</Size " + QByteArray::number(objects.size() + 1)
        + "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

struct Run {
    double peakMb = 0;
    double seconds = 0;
    bool ok = false;
};

// Runs the converter in a child of its own and reads the child's peak memory.
Run convert(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    Run run;
    if (!process.waitForStarted(-1))
        return run;
    const pid_t pid = pid_t(process.processId());
    int status = 0;
    rusage usage {};
    // Reaped here rather than by QProcess, so the child's own figures are known.
    if (::wait4(pid, &status, 0, &usage) == pid) {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peakMb = usage.ru_maxrss / 1024.0;
    }
    run.seconds = clock.elapsed() / 1000.0;
    process.waitForFinished(1000);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int width = args.size() > 3 ? args.at(1).toInt() : 2384;
    const int height = args.size() > 3 ? args.at(2).toInt() : 3370;
    const int dpi = args.size() > 3 ? args.at(3).toInt() : 200;
    const QString mutool = MutoolConverter::findProgram(QStringLiteral("mutool"));
    if (mutool.isEmpty()) {
        std::fprintf(stderr, "mutool (mupdf-tools) is not installed\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly) || file.write(pagePdf(width, height)) < 0)
        return 2;
    file.close();
    const QString png = dir.filePath(QStringLiteral("page.png"));
    const QStringList banded = MutoolConverter::arguments(pdf, png, dpi);
    QStringList whole = banded;
    const qsizetype band = whole.indexOf(QStringLiteral("-B"));
    if (band < 0) {
        std::fprintf(stderr, "the converter's arguments ask for no bands\n");
        return 1;
    }
    whole.remove(band, 2);
    const Run b = convert(mutool, banded);
    const Run w = convert(mutool, whole);
    if (!b.ok || !w.ok) {
        std::fprintf(stderr, "a conversion failed\n");
        return 1;
    }
    std::printf("page_pt=%dx%d dpi=%d banded_mb=%.1f whole_mb=%.1f ratio=%.3f banded_s=%.2f "
                "whole_s=%.2f\n",
        width, height, dpi, b.peakMb, w.peakMb, b.peakMb / w.peakMb, b.seconds, w.seconds);
    return 0;
}
