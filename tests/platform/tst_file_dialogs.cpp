#include "platform/file_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestFileDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void severalFoldersCanBeChosenAtOnce()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("one")));
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("two")));
        bool listed = false;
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
            if (dialog->isVisible())
                dialog->reject();
        });
        QtFileDialogs dialogs;
        QStringList chosen = dialogs.chooseFolders(nullptr, QStringLiteral("Folders"));
        QVERIFY(listed);
        for (QString& path : chosen)
            path = QDir::cleanPath(path);
        chosen.sort();
        QCOMPARE(chosen,
            (QStringList { QDir(root.path()).filePath(QStringLiteral("one")),
                QDir(root.path()).filePath(QStringLiteral("two")) }));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
