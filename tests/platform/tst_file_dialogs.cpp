/*
 * Tests the Qt file choosers. qtFileFilter turns the stored filter form, description and
 * semicolon-separated patterns joined by "|", into Qt's "Description (patterns);;…" form, dropping
 * any pattern that repeats another except for case. startingFolder picks the folder a chooser
 * opens in. The remaining tests run real QFileDialogs and answer each one from a zero-delay timer
 * that fires inside the dialog's modal event loop; such a timer must be queued before the blocking
 * call that opens the dialog.
 */
#include "platform/dialogs/qt_file_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestFileDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filterShowsEachTextOnce_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("qt");
        // *.TLQ matches the *.tlq already in the description except for case, so no bracket is
        // added.
        QTest::newRow("description with its pattern, pattern in capitals")
            << "Tallivero File (*.tlq)|*.TLQ"
            << "Tallivero File (*.tlq)";
        QTest::newRow("Spanish project filter") << "Archivo de Talliveroas (*.tlq)|*.TLQ"
                                                << "Archivo de Talliveroas (*.tlq)";
        // *.PNG repeats *.png and is dropped; each description and pattern pair becomes one
        // filter, and the filters are joined by ";;".
        QTest::newRow("several filters") << "Todas|*.png;*.jpg;*.PNG|PNG|*.png|JPEG|*.jpg;*.jpeg"
                                         << "Todas (*.png *.jpg);;PNG (*.png);;JPEG (*.jpg *.jpeg)";
        // A pattern missing from the description's bracket is added inside that bracket.
        QTest::newRow("description shows other patterns than the list") << "Pictures (*.png)|*.bmp"
                                                                        << "Pictures (*.png *.bmp)";
        // A bracket holding no pattern is kept as text, and the patterns get a bracket of their
        // own.
        QTest::newRow("brackets without a pattern stay in the description")
            << "Bitmaps (Windows)|*.bmp"
            << "Bitmaps (Windows) (*.bmp)";
    }
    void filterShowsEachTextOnce()
    {
        QFETCH(QString, stored);
        QFETCH(QString, qt);
        QCOMPARE(qtFileFilter(stored), qt);
    }

    void chooserListsFilesOfEitherCase()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Three names differing only in the case of the extension, plus one the filter must hide.
        for (const char* name : { "upper.TLQ", "lower.tlq", "Mixed.Tlq", "other.png" }) {
            QFile file(QDir(root.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog(nullptr, QStringLiteral("Open"), root.path(),
            qtFileFilter(QStringLiteral("Tallivero File (*.tlq)|*.TLQ")));
        // The widget-based dialog is used so that its list view can be read.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // Only the single filter produced by the conversion reaches the dialog.
        QCOMPARE(dialog.nameFilters(), QStringList { "Tallivero File (*.tlq)" });
        auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(view);
        QStringList shown;
        // The file model fills asynchronously, so QTRY_VERIFY polls, rereading and sorting the
        // names on each try until three appear; the last names read are then compared.
        QTRY_VERIFY(
            (shown =
                    [view] {
                        QStringList names;
                        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                            names
                                << view->model()->index(r, 0, view->rootIndex()).data().toString();
                        names.sort();
                        return names;
                    }())
                .size()
            == 3);
        QCOMPARE(shown, (QStringList { "Mixed.Tlq", "lower.tlq", "upper.TLQ" }));
    }

    void startingFolder_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("start");
        const QString here = QDir::tempPath();
        const QString gone = QDir::tempPath() + QStringLiteral("/no-such-folder-46");
        // The caller's folder wins even when the last and documents folders exist.
        QTest::newRow("the caller's folder") << "/given" << here << here << "/given";
        // With no folder given, the last folder used comes next, ahead of documents.
        QTest::newRow("the last folder used") << "" << here << "/" << here;
        QTest::newRow("documents before the first choice") << ""
                                                           << "" << here << here;
        // A last folder that no longer exists is passed over for documents.
        QTest::newRow("last folder removed since") << "" << gone << here << here;
        // If neither the last folder nor the documents folder exists, the home folder is used.
        QTest::newRow("no documents folder") << ""
                                             << "" << gone << QDir::homePath();
    }
    void startingFolder()
    {
        QFETCH(QString, given);
        QFETCH(QString, last);
        QFETCH(QString, documents);
        QFETCH(QString, start);
        QCOMPARE(::startingFolder(given, last, documents), start);
    }

    // The choosers start in the documents folder, never in the working folder, then in the
    // folder of the last file chosen; Save As offers its name there.
    void choosersStartWhereTheUserWasLast()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir folder(root.path());
        QVERIFY(folder.mkdir(QStringLiteral("work")));
        QVERIFY(folder.mkdir(QStringLiteral("projects")));
        const QString projects = folder.filePath(QStringLiteral("projects"));
        const QString raffle = QDir(projects).filePath(QStringLiteral("raffle.tlq"));
        {
            QFile file(raffle);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString working = QDir::currentPath();
        // The working folder is moved into "work" so that a chooser starting there would show up
        // in started.
        QVERIFY(QDir::setCurrent(folder.filePath(QStringLiteral("work"))));
        QStringList started;
        QString offered;
        // Each chooser, when it shows: where it started; the first one chooses the project.
        const auto answer = [&](const QString& choose) {
            // Fires inside the chooser's own event loop and records the dialog's folder, plus the
            // file it offers when the dialog is Save As. It then accepts with choose, or cancels
            // when choose is empty.
            QTimer::singleShot(0, this, [&, choose] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                started << QDir::cleanPath(dialog->directory().absolutePath());
                if (dialog->acceptMode() == QFileDialog::AcceptSave)
                    offered = QDir::cleanPath(dialog->selectedFiles().value(0));
                if (choose.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(choose);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
        };
        QtFileDialogs dialogs;
        // Each answer is queued just before its chooser. Open picks raffle.tlq, so the later
        // choosers start in projects.
        answer(raffle);
        const QString opened = dialogs.openFile(
            nullptr, QStringLiteral("Open"), QStringLiteral("Tallivero File (*.tlq)|*.TLQ"), {});
        answer({});
        dialogs.openPicture(nullptr, QStringLiteral("Picture"), QStringLiteral("PNG|*.png"));
        answer({});
        dialogs.saveFile(nullptr, QStringLiteral("Save As"),
            QStringLiteral("Tallivero File (*.tlq)|*.TLQ"), QStringLiteral("copy.tlq"),
            QStringLiteral("tlq"));
        // The working folder is restored before any comparison can end the test early.
        QDir::setCurrent(working);
        QCOMPARE(QDir::cleanPath(opened), raffle);
        // The expected documents folder also goes through startingFolder, so a missing documents
        // folder resolves to home, as the chooser's would.
        const QString documents = ::startingFolder(
            {}, {}, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // Open starts in documents; the picture chooser and Save As both start in projects, the
        // folder of the file opened.
        QCOMPARE(started, (QStringList { QDir::cleanPath(documents), projects, projects }));
        QCOMPARE(offered, QDir(projects).filePath(QStringLiteral("copy.tlq")));
    }

    void severalFoldersCanBeChosenAtOnce()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("one")));
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("two")));
        bool listed = false;
        // Runs inside chooseFolders' modal loop. It points the dialog at root, waits until both
        // subfolders are listed, selects them all and accepts.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setDirectory(root.path());
            auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            QVERIFY(view);
            listed = QTest::qWaitFor(
                [view] { return view->model()->rowCount(view->rootIndex()) == 2; });
            view->selectAll(); // as Ctrl+A or Shift+click in the list would
            QMetaObject::invokeMethod(dialog, "accept");
            // If accepting leaves the dialog open, it is rejected so the call returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        QtFileDialogs dialogs;
        QStringList chosen = dialogs.chooseFolders(nullptr, QStringLiteral("Folders"));
        QVERIFY(listed);
        // The paths are cleaned and sorted so that the dialog's order and separators do not affect
        // the comparison.
        for (QString& path : chosen)
            path = QDir::cleanPath(path);
        chosen.sort();
        QCOMPARE(chosen,
            (QStringList { QDir(root.path()).filePath(QStringLiteral("one")),
                QDir(root.path()).filePath(QStringLiteral("two")) }));
    }
};

// QTEST_MAIN builds a QApplication, which the widget dialogs need.
QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
