#include "editor/main_window.h"
#include "project/project_reader.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Files that are not projects, or that go beyond what a project holds, opened with the Open
// command: each is refused at once with a message saying why, memory stays bounded, and the
// project on show stays as it was.
namespace
{

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray header()
{
    return "\xEF\xBB\xBFmajor_minor_version=701\n[Impresora]\nPrinterName=Tallivero Test "
           "Printer\npapermmx=210\npapermmy=297\nn_pliegos=3\n";
}

QByteArray numberLabel(int index, const QByteArray& x = "100")
{
    return "[Etiqueta_" + QByteArray::number(index) + "]\nType=0\nTexto=t\nX_mm=" + x
        + "\nY_mm=100\nDesde=1\nHasta=3\n";
}

// A file of size bytes that starts with start and whose rest is a hole: quick to make, and as
// large to the file system as a file written in full.
bool writeSparse(const QString& path, const QByteArray& start, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(start) == start.size()
        && file.resize(size);
}

QByteArray randomBytes(qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator generator(10);
    for (char& b : bytes)
        b = char(generator.generate() & 0xFF);
    return bytes;
}

qint64 peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

class TestHostileProjects : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;

    QString path(const QString& name) const { return m_platform->dataDir.filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
    }
    void cleanup() { m_platform.reset(); }

    void refusedAndCurrentProjectKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("reason");
        const QString openLead = QStringLiteral("Error while trying to open file.");
        const QString readLead = QStringLiteral("Error while trying to read data.");
        QTest::newRow("link to /dev/zero") << "zero" << openLead << "Is a device";
        QTest::newRow("FIFO") << "fifo" << openLead << "Is a named pipe (FIFO)";
        QTest::newRow("directory") << "folder" << openLead << "Is a directory";
        QTest::newRow("200 MB of random bytes")
            << "random200" << readLead << "a project file holds at most 32 MB";
        QTest::newRow("a list item of one 200 MB line")
            << "line200" << readLead << "a project file holds at most 32 MB";
        QTest::newRow("20 MB of random bytes") << "random20" << readLead << "binary data";
        QTest::newRow("text without a project key")
            << "text" << readLead << "none of its first 20 lines holds a project setting";
        QTest::newRow("empty file")
            << "empty" << readLead << "none of its first 20 lines holds a project setting";
        QTest::newRow("a project with binary data after its keys")
            << "binaryTail" << readLead << "binary data";
        QTest::newRow("a list item of one 30 MB line")
            << "line30" << readLead << "a project's line holds at most 65536";
        QTest::newRow("too many lines") << "lines" << readLead << "more than 1000000 lines";
        QTest::newRow("too many labels") << "labels" << readLead << "more than 5000 labels";
        QTest::newRow("huge paper") << "paper" << readLead << "beyond the largest sheet";
        QTest::newRow("label 92 km off the sheet")
            << "position" << readLead << "more than 10000 mm away from the sheet";
        QTest::newRow("negative sheet height")
            << "negativePaper" << readLead
            << "height of -5 mm is negative: a sheet's side is 0 mm or more.";
        QTest::newRow("negative sheet width")
            << "negativeWidth" << readLead
            << "width of -0.5 mm is negative: a sheet's side is 0 mm or more.";
        QTest::newRow("image label a billion pixels wide")
            << "wideImage" << readLead
            << "A label's width of 999999999 pixels is more than the largest sheet, 37795 pixels.";
        QTest::newRow("image label 40000 pixels high")
            << "tallImage" << readLead
            << "A label's height of 40000 pixels is more than the largest sheet, 37795 pixels.";
        QTest::newRow("text label 50000 pixels wide")
            << "wideText" << readLead
            << "A label's width of 50000 pixels is more than the largest sheet, 37795 pixels.";
    }
    void refusedAndCurrentProjectKept()
    {
        QFETCH(QString, kind);
        QFETCH(QString, lead);
        QFETCH(QString, reason);

        // The project on show: two labels, saved under its own name, then changed.
        const QString current = path(QStringLiteral("current.tlq"));
        QVERIFY(writeFile(current, header() + numberLabel(0) + numberLabel(1, "300")));
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.abrirProyecto(current);
        QVERIFY(m_platform->messages->calls.isEmpty());
        QCOMPARE(window.documento().etiquetas().size(), 2);
        d.etiquetas()[1]->mueveCaja(40, 50);
        window.documento().setModificado(true);

        const QString hostile = path(QStringLiteral("hostile.tlq"));
        if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), hostile));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(mkfifo(QFile::encodeName(hostile).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(hostile));
        } else if (kind == QLatin1String("random200")) {
            QVERIFY(writeSparse(hostile, randomBytes(1 << 20), 200ll << 20));
        } else if (kind == QLatin1String("line200")) {
            QVERIFY(writeSparse(hostile,
                header() + "[Etiqueta_0]\nType=1\nvDataSize=1\nvDataItem=" + QByteArray(4096, 'x'),
                200ll << 20));
        } else if (kind == QLatin1String("line30")) {
            QVERIFY(writeFile(hostile,
                header() + "[Etiqueta_0]\nType=1\nvDataSize=1\nvDataItem="
                    + QByteArray(30 << 20, 'x') + "\nTexto=a\nX_mm=10\nY_mm=10\n"));
        } else if (kind == QLatin1String("random20")) {
            QVERIFY(writeFile(hostile, randomBytes(20 << 20)));
        } else if (kind == QLatin1String("text")) {
            QByteArray text;
            for (int i = 0; i < 100; ++i)
                text += "Dear reader, this is a letter and not a project.\n";
            QVERIFY(writeFile(hostile, text + header()));
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(writeFile(hostile, QByteArray()));
        } else if (kind == QLatin1String("binaryTail")) {
            QVERIFY(writeFile(hostile, header() + numberLabel(0) + randomBytes(4096)));
        } else if (kind == QLatin1String("lines")) {
            // Empty lines, the cheapest to write and the dearest to hold.
            QVERIFY(writeFile(hostile, header() + QByteArray(kProjectMaxLines + 1, '\n')));
        } else if (kind == QLatin1String("labels")) {
            QByteArray bytes = header();
            for (int i = 0; i <= kProjectMaxLabels; ++i)
                bytes += numberLabel(i);
            QVERIFY(writeFile(hostile, bytes));
        } else if (kind == QLatin1String("paper")) {
            QVERIFY(QFile::copy(
                QStringLiteral(TALLIVERO_TEST_DATA "/project/paper_huge.tlq"), hostile));
        } else if (kind == QLatin1String("position")) {
            QVERIFY(QFile::copy(
                QStringLiteral(TALLIVERO_TEST_DATA "/project/x_mm_huge_not_idempotent.tlq"),
                hostile));
        } else if (kind == QLatin1String("negativePaper")) {
            QByteArray bytes = header() + numberLabel(0);
            bytes.replace("papermmy=297", "papermmy=-5");
            QVERIFY(writeFile(hostile, bytes));
        } else if (kind == QLatin1String("negativeWidth")) {
            QByteArray bytes = header() + numberLabel(0);
            bytes.replace("papermmx=210", "papermmx=-0.5");
            QVERIFY(writeFile(hostile, bytes));
        } else if (kind == QLatin1String("wideImage") || kind == QLatin1String("tallImage")) {
            const QByteArray size = kind == QLatin1String("wideImage")
                ? QByteArray("Width=0999999999\nHeight=30\n")
                : QByteArray("Width=30\nHeight=40000\n");
            QVERIFY(writeFile(hostile,
                header() + "[Etiqueta_0]\nType=2\nvDataSize=0\nX_mm=10\nY_mm=10\n" + size
                    + "imagenEnBlanco=1\n"));
        } else if (kind == QLatin1String("wideText")) {
            QVERIFY(writeFile(hostile, header() + numberLabel(0) + "Width=50000\n"));
        } else {
            QFAIL("unknown kind");
        }

        QTRY_VERIFY(d.puedeAbrir()); // once the first opening has unwound
        const qint64 rssBefore = peakRssMb();
        QElapsedTimer clock;
        clock.start();
        m_platform->dialogs->paths << hostile;
        d.pideAbrir();
        QCOMPARE(m_platform->dialogs->calls.size(), 1);
        // A bound far above the few milliseconds a refusal takes, even on a machine busy with
        // other builds: reading /dev/zero or waiting on a pipe never ends, and a 200 MB line
        // took minutes.
        QTRY_COMPARE_WITH_TIMEOUT(m_platform->messages->calls.size(), 1, 30000);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(peakRssMb() - rssBefore < 200,
            qPrintable(QStringLiteral("%1 MB more").arg(peakRssMb() - rssBefore)));

        const auto& call = m_platform->messages->calls[0];
        QVERIFY2(call.text.startsWith(lead), qPrintable(call.text));
        QVERIFY2(call.text.contains(reason), qPrintable(call.text));
        QCOMPARE(call.buttons, MessageService::Buttons::Ok);

        // Nothing was asked about saving and nothing of the project on show changed.
        QTest::qWait(20);
        QCOMPARE(m_platform->messages->calls.size(), 1);
        QCOMPARE(window.documento().archivoProyecto(), current);
        QVERIFY(!window.documento().sinNombre());
        QVERIFY(window.documento().modificado());
        QCOMPARE(window.documento().etiquetas().size(), 2);
        QCOMPARE(d.etiquetas()[1]->pos(), QPoint(40, 50));
        QVERIFY(d.etiquetas()[0]->isVisible());
        QCOMPARE(window.documento().papermmx(), 210.0);
        QCOMPARE(window.documento().papermmy(), 297.0);
        QCOMPARE(window.documento().n_pliegos(), 3u);
    }

    // The largest sheet and the farthest position a file may give are taken, and a project that
    // holds them comes back the same after a save.
    void valuesAtTheBoundsSurviveSaveAndReopen()
    {
        QByteArray bytes = header() + numberLabel(0, "99999") + numberLabel(1, "-99999");
        bytes.replace("papermmx=210", "papermmx=10000");
        const QString source = path(QStringLiteral("bounds.tlq"));
        QVERIFY(writeFile(source, bytes));
        const QString first = path(QStringLiteral("first.tlq"));
        const QString second = path(QStringLiteral("second.tlq"));
        {
            TFTallivero window;
            window.abrirProyecto(source);
            QVERIFY(m_platform->messages->calls.isEmpty());
            QCOMPARE(window.documento().etiquetas().size(), 2);
            QCOMPARE(window.documento().papermmx(), 10000.0);
            m_platform->dialogs->paths << first;
            QVERIFY(window.guardarComo().isSaved());
        }
        QPoint far;
        {
            TFTallivero window;
            ConductorVentana d(window, *m_platform);
            window.abrirProyecto(first);
            QVERIFY(m_platform->messages->calls.isEmpty());
            QCOMPARE(window.documento().etiquetas().size(), 2);
            far = d.etiquetas()[0]->pos();
            QVERIFY(far.x() > 37000); // about 9999.9 mm at 1920 px : 508 mm
            QVERIFY(d.etiquetas()[1]->pos().x() < -37000);
            m_platform->dialogs->paths << second;
            QVERIFY(window.guardarComo().isSaved());
        }
        QFile a(first);
        QFile b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestHostileProjects test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hostile_projects.moc"
