/*
 * Tests the functions that list picture files in folders, turn that list into file text, write it
 * to disk and supply a private temporary folder. Every test builds its files under one temporary
 * root through make, and cleanup empties that root between tests, so no test sees another's files.
 * The expected lists pin down which files count, their order, and how duplicates and missing
 * folders are handled.
 */
#include "vardata/folder_listing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// On failure QVERIFY2 leaves only this helper, not the calling test. The default content "x" keeps
// each file non-empty.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so the comparison that uses it fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFolderListing : public QObject
{
    Q_OBJECT
private:
    // One root serves every test in the object and is deleted when the object is.
    QTemporaryDir m_root;

    QString make(const QString& relative)
    {
        const QString path = m_root.filePath(relative);
        // Creates the parent folders first, so that paths like "one/sub/deep.png" can be made.
        QDir().mkpath(QFileInfo(path).path());
        touch(path);
        return path;
    }

private Q_SLOTS:
    void init() { QVERIFY(m_root.isValid()); }
    void cleanup()
    {
        // Removing the root and then recreating it leaves an empty folder at the same path, which
        // the next test's init still finds valid.
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
    }

    void listsOnlyImageFilesDirectlyInTheFolder()
    {
        const QString a = make("one/a.png");
        const QString upper = make("one/B.JPG");
        const QString pdf = make("one/c.pdf");
        const QString xps = make("one/d.xps");
        const QString hidden = make("one/.e.gif");
        make("one/notes.txt");
        make("one/noext");
        make("one/sub/deep.png");
        QDir().mkpath(m_root.filePath("one/folder.png"));

        // Sorting ignores case and '.' comes before letters, so ".e.gif" is listed first and
        // "B.JPG" falls between "a.png" and "c.pdf". The pdf and xps files count as pictures. The
        // text file, the file without an extension, the file in a subfolder and the folder named
        // "folder.png" do not.
        QCOMPARE(listaImagenesCarpetas({ m_root.filePath("one") }),
            (QStringList { hidden, a, upper, pdf, xps }));
    }

    void twoFoldersAreMergedAndSortedIgnoringCase()
    {
        // Two folders whose names differ only in case: their files interleave.
        const QString b = make("p/b.png");
        const QString d = make("p/d.gif");
        const QString a = make("P/a.bmp");
        const QString c = make("P/C.emf");
        QCOMPARE(listaImagenesCarpetas({ m_root.filePath("p"), m_root.filePath("P") }),
            (QStringList { a, b, c, d }));

        // A case-sensitive sort would put "Pic" before "apple". Ignoring case gives apple, banana,
        // Pic.
        const QString upper = make("m/Pic.png");
        const QString lower = make("m/apple.png");
        const QString mid = make("m/banana.PNG");
        QCOMPARE(
            listaImagenesCarpetas({ m_root.filePath("m") }), (QStringList { lower, mid, upper }));
    }

    void aFolderChosenTwiceListsItsFilesOnce()
    {
        const QString a = make("f/a.png");
        // The trailing "/" names the same folder, so "a.png" must not be listed twice.
        QCOMPARE(listaImagenesCarpetas({ m_root.filePath("f"), m_root.filePath("f") + "/" }),
            QStringList { a });
    }

    // On a case-sensitive file system two names differing in case are two pictures.
    void namesDifferingOnlyInCaseAreBothListed()
    {
        const QString lower = make("c/photo.png");
        const QString upper = make("c/PHOTO.png");
        const QStringList listed = listaImagenesCarpetas({ m_root.filePath("c") });
        QCOMPARE(listed.size(), 2);
        QVERIFY(listed.contains(lower));
        QVERIFY(listed.contains(upper));
        // Names that are equal when case is ignored still come out in the same order on each call.
        QCOMPARE(listaImagenesCarpetas({ m_root.filePath("c") }), listed); // a fixed order
    }

    void unreadableOrEmptyFoldersAddNothing()
    {
        QDir().mkpath(m_root.filePath("empty"));
        make("text/readme.txt");
        // A missing folder is not an error and simply adds nothing to the list.
        QVERIFY(listaImagenesCarpetas(
            { m_root.filePath("missing"), m_root.filePath("empty"), m_root.filePath("text") })
                    .isEmpty());
    }

    void fileTextIsUtf8WithSignatureAndCrLf()
    {
        const QStringList paths { QString::fromUtf8("/fotos/año/niño.png"),
            QStringLiteral("/b.jpg") };
        // The text starts with the bytes EF BB BF, and each path ends with CR LF, the last one
        // too.
        QCOMPARE(textoListaImagenes(paths),
            QByteArray("\xEF\xBB\xBF/fotos/a\xC3\xB1o/ni\xC3\xB1o.png\r\n/b.jpg\r\n"));
        QCOMPARE(textoListaImagenes({}), QByteArray("\xEF\xBB\xBF"));
    }

    void writingTwiceReplacesTheFile()
    {
        const ListaEscrita first = escribeListaImagenes(m_root.path(), { "/a.png", "/b.png" });
        QVERIFY(first.ok);
        QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("tlq1.txt"));
        QCOMPARE(QFileInfo(first.path).absolutePath(), QFileInfo(m_root.path()).absoluteFilePath());
        const ListaEscrita second = escribeListaImagenes(m_root.path(), { "/c.png" });
        QVERIFY(second.ok);
        // The second write goes to the same "tlq1.txt", and its content replaces the first list
        // completely.
        QCOMPARE(second.path, first.path);
        QCOMPARE(readAll(second.path), QByteArray("\xEF\xBB\xBF/c.png\r\n"));
    }

    void aFailedWriteIsReportedAndKeepsNothingHalfWritten()
    {
        // A folder of that name stands where the file should go.
        QDir().mkpath(m_root.filePath("blocked/tlq1.txt"));
        const ListaEscrita written = escribeListaImagenes(m_root.filePath("blocked"), { "/a.png" });
        QVERIFY(!written.ok);
        QVERIFY(!written.error.isEmpty());
        // The failed result still gives the target path, where the blocking folder stands
        // untouched.
        QVERIFY(QFileInfo(written.path).isDir());

        const ListaEscrita noFolder = escribeListaImagenes(QString(), { "/a.png" });
        QVERIFY(!noFolder.ok);
        QVERIFY(!noFolder.error.isEmpty());
        // An empty folder name must not make the write fall back to the working directory.
        QVERIFY(!QFileInfo::exists(QStringLiteral("tlq1.txt")));
    }

    void privateTemporaryFolderIsOwnerOnly()
    {
        const QString folder = carpetaTemporalPrivada();
        QVERIFY(!folder.isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        // A second call returns the same folder.
        QCOMPARE(carpetaTemporalPrivada(), folder);
        const QFileDevice::Permissions permissions = QFileInfo(folder).permissions();
        QVERIFY(permissions.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!(permissions
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
    }
};

QTEST_GUILESS_MAIN(TestFolderListing)
#include "tst_folder_listing.moc"
