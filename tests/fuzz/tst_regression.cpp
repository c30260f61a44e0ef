// Replays every input kept for the fuzz targets (seeds, crash reproducers and findings) through
// the same entry points the fuzzers use. Run under valgrind or the sanitizer build, an input that
// once read outside its buffers fails again here.

#include "fuzz_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <functional>

namespace
{

using Entry = std::function<void(const uint8_t*, size_t)>;

// Maps each kept-input folder name to the entry point that replays it; the data functions and the
// replay both look targets up here. The three picture entries return a bool, so lambdas drop it to
// fit Entry; the two void entries fit as they are.
const QList<QPair<QString, Entry>>& entries()
{
    // A function-local static, built once on first call and shared by every test.
    static const QList<QPair<QString, Entry>> list {
        { QStringLiteral("wmf_player"), [](auto d, auto s) { fuzzing::wmfPlayer(d, s); } },
        { QStringLiteral("emf_path"), [](auto d, auto s) { fuzzing::emfPath(d, s); } },
        { QStringLiteral("picture_loader"), [](auto d, auto s) { fuzzing::pictureLoader(d, s); } },
        { QStringLiteral("project_reader"), fuzzing::projectReader },
        { QStringLiteral("text_lines"), fuzzing::textLines },
    };
    return list;
}

} // namespace

class TestFuzzRegression : public QObject
{
    Q_OBJECT

private slots:
    // One row per file in corpus/TARGET and regression/TARGET under the fuzz folder, named for
    // example "emf_path/regression/NAME". A missing folder yields no rows rather than a failure;
    // everyTargetHasInputs is what catches that.
    void everyKeptInputRunsCleanly_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const auto& [target, entry] : entries()) {
            Q_UNUSED(entry);
            // Seeds and reproducers are replayed alike: each must only run to the end.
            for (const char* kind : { "corpus", "regression" }) {
                const QString folder
                    = QStringLiteral(TALLIVERO_FUZZ_DIR "/%1/%2").arg(QLatin1String(kind), target);
                QDirIterator it(folder, QDir::Files);
                while (it.hasNext()) {
                    const QString path = it.next();
                    QTest::newRow(qPrintable(target + QLatin1Char('/') + QLatin1String(kind)
                        + QLatin1Char('/') + QFileInfo(path).fileName()))
                        << target << path;
                }
            }
        }
        // TALLIVERO_FUZZ_EXTRA="emf_path=/some/folder;wmf_player=/other" replays what a fuzzing
        // run collected (build-fuzz/corpus/TARGET), for instance under valgrind.
        const QStringList extra = qEnvironmentVariable("TALLIVERO_FUZZ_EXTRA")
                                      .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& pair : extra) {
            // For "emf_path=/some/folder" this gives target "emf_path"; the folder is everything
            // after the first '=', so a folder holding '=' stays whole.
            const QString target = pair.section(QLatin1Char('='), 0, 0);
            QDirIterator it(pair.section(QLatin1Char('='), 1), QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                QTest::newRow(
                    qPrintable(target + QStringLiteral("/extra/") + QFileInfo(path).fileName()))
                    << target << path;
            }
        }
    }
    // Reads the whole file and passes its bytes to the entry named by the row's target. The only
    // explicit check is that the file opens. A fault shows as a crash, a sanitizer report or an
    // exception escaping the entry.
    void everyKeptInputRunsCleanly()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // A target matching no name here, such as a mistyped one from TALLIVERO_FUZZ_EXTRA, calls
        // nothing and the row passes.
        for (const auto& [name, entry] : entries()) {
            if (name == target)
                entry(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
        }
    }

    void pictureSeedsAreSoundFilesThatLoad_data()
    {
        // The seeds are well-formed pictures: the checks that refuse hostile files let them pass.
        QTest::addColumn<QString>("path");
        for (const char* target : { "wmf_player", "emf_path", "picture_loader" }) {
            QDirIterator it(
                QStringLiteral(TALLIVERO_FUZZ_DIR "/corpus/") + QLatin1String(target), QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                QTest::newRow(qPrintable(
                    QLatin1String(target) + QLatin1Char('/') + QFileInfo(path).fileName()))
                    << path;
            }
        }
    }
    // Unlike the replay, the result must be true: each seed has to produce a picture, not just be
    // refused quietly.
    void pictureSeedsAreSoundFilesThatLoad()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
        const size_t size = size_t(data.size());
        // The entry is chosen by the folder in the path; every other seed is from picture_loader,
        // whose first byte picks the extension.
        if (path.contains(QLatin1String("/wmf_player/")))
            QVERIFY(fuzzing::wmfPlayer(bytes, size));
        else if (path.contains(QLatin1String("/emf_path/")))
            QVERIFY(fuzzing::emfPath(bytes, size));
        else
            QVERIFY(fuzzing::pictureLoader(bytes, size));
    }

    void everyTargetHasInputs()
    {
        // A renamed folder must not leave a target silently without its regression inputs.
        for (const auto& [target, entry] : entries()) {
            Q_UNUSED(entry);
            const QDir corpus(QStringLiteral(TALLIVERO_FUZZ_DIR "/corpus/") + target);
            QVERIFY2(!corpus.entryList(QDir::Files).isEmpty(), qPrintable(target));
        }
        // Only these two targets are required to keep reproducers; the other regression folders
        // may be empty.
        for (const char* target : { "wmf_player", "emf_path" }) {
            const QDir repro(
                QStringLiteral(TALLIVERO_FUZZ_DIR "/regression/") + QLatin1String(target));
            QVERIFY2(!repro.entryList(QDir::Files).isEmpty(), target);
        }
    }
};

int main(int argc, char** argv)
{
    // Runs once before qExec, so the Qt application the picture entries need exists before any row
    // replays.
    fuzzing::initialize(&argc, &argv);
    TestFuzzRegression test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regression.moc"
