/*
 * Drives the margins dialog with one key press and release in its first edit. It checks that Esc
 * closes the dialog, that Delete removes one character, and that the margins passed in are left
 * untouched either way.
 */
#include "../images/margins_fixture.h"
#include "images/bordes.h"
#include "images/margenes_logic.h"
#include "ui/tfmargenes.h"

#include <QLineEdit>
#include <QPushButton>

#include <QtTest>

using fixtures::entorno;

// The margins dialog driven through its edits; its geometry is tested with the images library.
class TestMarginsDialog : public QObject
{
    Q_OBJECT

private slots:
    void dialogEditKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("Esc cancels the dialog") << int(Qt::Key_Escape) << "12" << false;
        QTest::newRow("Delete removes the character after the caret")
            << int(Qt::Key_Delete) << "2" << true;
    }
    void dialogEditKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, stillOpen);
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The left margin starts at 1200, which the edit shows as "12", the text the Esc row
        // expects to keep.
        Bordes bordes { 1200, 0, 0, 0 };
        int32_t ajuste = 0;
        TFMargenes dialog(nullptr, &picture, &bordes, &ajuste, entorno());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        dialog.Edit1->setFocus();
        // With the caret at the start, Delete turns "12" into "2".
        dialog.Edit1->setCursorPosition(0);
        // With the character the X11 keyboard gives these keys.
        const QString character(QChar(key == Qt::Key_Escape ? 0x1B : 0x7F));
        QTest::sendKeyEvent(QTest::Press, dialog.Edit1, Qt::Key(key), character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, dialog.Edit1, Qt::Key(key), character, Qt::NoModifier);
        QCOMPARE(dialog.isVisible(), stillOpen);
        QCOMPARE(dialog.Edit1->text(), text);
        // Neither key writes back to bordes, even after the edit's text has changed.
        QCOMPARE(bordes.left, 1200);
    }
};

QTEST_MAIN(TestMarginsDialog)
#include "tst_margins_dialog.moc"
