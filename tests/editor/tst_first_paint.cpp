#include "app/qt_translations.h"
#include "app/string_tables.h"
#include "editor/main_window.h"
#include "ui/application.h"

#include "conductor_ventana.h"

#include "testsupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// The window as it is first painted, against the same window once the pages it does not show at
// first have been shown and laid out.
class TestFirstPaint : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;

    // The window's picture without a focus frame or text cursor: showing and hiding pages moves
    // the keyboard focus, which is not what is compared.
    static QImage picture(TFTallivero& window)
    {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        QCoreApplication::processEvents();
        return window.grab().toImage();
    }

private Q_SLOTS:
    void cleanup()
    {
        m_platform.reset();
        idiomaCastellano = false;
        aplicaTextosQt(false);
    }

    void firstPageLooksTheSameOnceTheOtherPagesWereShown_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("afterPaint");
        QTest::newRow("English") << "en_US.UTF-8" << false;
        QTest::newRow("Spanish") << "es_ES.UTF-8" << false;
        QTest::newRow("English, printer asked after the first paint") << "en_US.UTF-8" << true;
    }

    void firstPageLooksTheSameOnceTheOtherPagesWereShown()
    {
        QFETCH(QString, locale);
        QFETCH(bool, afterPaint);
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = locale;
        TFTallivero window({}, nullptr,
            afterPaint ? TFTallivero::Arranque::ImpresoraTrasPintar
                       : TFTallivero::Arranque::ImpresoraAlConstruir);
        ConductorVentana d(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (afterPaint)
            QTRY_VERIFY(!ConductorVentana(window).impresoraPendiente());
        // The pages not on show are not laid out before they are shown.
        QVERIFY(!d.paginas()->widget(1)->layout());
        QVERIFY(!d.paginas()->widget(2)->layout());
        const QImage first = picture(window);
        const QSize size = window.size();

        for (const int page : { 2, 1, 0 }) {
            d.paginas()->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
        QVERIFY(d.paginas()->widget(1)->layout());
        QVERIFY(d.paginas()->widget(2)->layout());
        QCOMPARE(window.size(), size);
        QCOMPARE(picture(window), first);
    }

    void hiddenPagesAreLaidOutWhenFirstShown_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("background image page") << 1;
        QTest::newRow("labels page") << 2;
    }

    void hiddenPagesAreLaidOutWhenFirstShown()
    {
        QFETCH(int, page);
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        d.paginas()->setCurrentIndex(page);
        QWidget* shown = d.paginas()->currentWidget();
        QVERIFY(shown->layout());
        // Laid out before it is painted: its group boxes stacked from the top, inside the page,
        // each at its layout's size and the buttons inside their boxes.
        const QList<QGroupBox*> boxes = shown->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
        QVERIFY(!boxes.isEmpty());
        int bottom = -1;
        for (QGroupBox* box : boxes) {
            if (box->isHidden())
                continue;
            QVERIFY2(shown->rect().contains(box->geometry()), qPrintable(box->objectName()));
            QVERIFY2(box->y() > bottom, qPrintable(box->objectName()));
            QVERIFY2(
                box->height() >= box->minimumSizeHint().height(), qPrintable(box->objectName()));
            bottom = box->geometry().bottom();
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->isVisibleTo(box))
                    QVERIFY2(
                        box->rect().contains(button->geometry()) || button->parentWidget() != box,
                        qPrintable(button->objectName()));
            }
        }
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestFirstPaint test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_first_paint.moc"
