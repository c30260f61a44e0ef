// A metafile that takes long to draw is drawn while the window goes on handling its events, and
// the user can cancel it.

#include "metafile_fixtures.h"

#include "app/work_state.h"
#include "images/load_image.h"
#include "images/metafile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace fixtures;

namespace
{

class RecordingHost : public ImageLoadHost
{
public:
    void beginBusy() override { }
    void endBusy() override { }
    void showProgress(const QString&) override { ++shown; }
    void hideProgress() override { ++hidden; }
    void showNotice(const QString& text) override { notices << text; }
    int shown = 0, hidden = 0;
    QStringList notices;
};

// An EMF holding a photo of noise, 1000 pixels a side: its drawing takes a few tenths of a second.
QByteArray heavyEmf()
{
    constexpr int side = 1000;
    QByteArray pixels(qsizetype(side) * side * 3, Qt::Uninitialized);
    uint32_t seed = 99;
    for (char& c : pixels) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    const int frame = side * 2540 / 96;
    return emf(emfStretchDib(0, 0, side, side, bitmapInfo(24, side, side, {}, 0), pixels, 1)
            + emfRecord(118, { 0, 0, 9, 9, 2, 1, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 1 }),
        { 0, 0, frame, frame }, { 0, 0, side - 1, side - 1 });
}

} // namespace

class TestMetafileLoading : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingHost m_host;
    QString m_path;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("slide.emf"));
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(heavyEmf());
    }
    void init()
    {
        m_host = RecordingHost();
        setImageLoadHost(&m_host);
    }
    void cleanup() { setImageLoadHost(nullptr); }

    void eventsAreHandledWhileAMetafileIsDrawn()
    {
        QImage picture;
        bool handled = false;
        bool loading = false;
        QTimer::singleShot(0, this, [&] {
            handled = true;
            loading = conversionEnCurso(); // commands that would replace the picture wait
        });
        try {
            QVERIFY(loadImage(m_path, picture));
        } catch (const InvalidGraphic& e) {
            if (e.message().contains(QLatin1String("not supported by this build")))
                QSKIP("built without libemf2svg");
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(handled);
        QVERIFY(loading);
        QCOMPARE(picture.size(), QSize(1000, 1000));
        QCOMPARE(m_host.shown, m_host.hidden);
        // What the drawing could not draw reaches the host on this thread, once the picture is
        // there.
        QCOMPARE(m_host.notices.size(), 1);
        QVERIFY(!conversionEnCurso());
    }

    void windowsMetafileRecordsNotDrawnAreNamed_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("unplayed");
        QTest::newRow("rectangle only") << wmfRedRectangleRecords() << QString();
        QByteArray arcs = wmfRedRectangleRecords();
        // End and start points, then the box's bottom, right, top and left, right of the
        // rectangle.
        wmfRecord(arcs, 0x0817, { 45, 75, 5, 75, 45, 90, 5, 60 }); // arc
        wmfRecord(arcs, 0x081A, { 45, 75, 5, 75, 45, 90, 5, 60 }); // pie
        QTest::newRow("an arc and a pie") << arcs << QStringLiteral("1 META_ARC, 1 META_PIE");
        QByteArray pixel = wmfRedRectangleRecords();
        wmfRecord(pixel, 0x041F, { 0x00FF, 0, 5, 80 }); // red pixel at (80, 5)
        QTest::newRow("a pixel") << pixel << QStringLiteral("1 META_SETPIXEL");
    }
    void windowsMetafileRecordsNotDrawnAreNamed()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, unplayed);
        const QString path = m_dir.filePath(QStringLiteral("parts.wmf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(wmf(records));
        f.close();
        QImage picture;
        QVERIFY(loadImage(path, picture));
        QCOMPARE(picture.pixel(30, 25), qRgb(255, 0, 0));
        if (unplayed.isEmpty()) {
            QVERIFY2(m_host.notices.isEmpty(), qPrintable(m_host.notices.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(m_host.notices.size(), 1);
            QVERIFY2(m_host.notices.first().contains(QLatin1String("not drawn"))
                    && m_host.notices.first().endsWith(QLatin1String(": ") + unplayed + u'.'),
                qPrintable(m_host.notices.first()));
        }
    }

    void cancelLeavesThePictureAsItWas()
    {
        QImage picture(3, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QTimer::singleShot(0, this, [] { work().requestStop(); });
        QVERIFY(!loadImage(m_path, picture));
        QCOMPARE(picture.size(), QSize(3, 3));
        QCOMPARE(picture.pixel(1, 1), qRgb(255, 0, 0));
        QVERIFY(m_host.notices.isEmpty());
        QVERIFY(!conversionEnCurso());
        QVERIFY(!work().stopRequested());
        // The next load is not stopped.
        QVERIFY(loadImage(m_path, picture));
        QCOMPARE(picture.size(), QSize(1000, 1000));
    }
};

QTEST_MAIN(TestMetafileLoading)
#include "tst_metafile_loading.moc"
