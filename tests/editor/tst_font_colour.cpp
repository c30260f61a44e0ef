#include "app/string_tables.h"
#include "editor/main_window.h"
#include "platform/dialogs/qt_font_color_dialogs.h"
#include "platform/platform.h"
#include "project/save_result.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// True when some fully opaque pixel of the label's picture has exactly this colour.
bool drawnIn(const MyLabel& label, const QColor& colour)
{
    const QImage picture = label.picture().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == colour.rgba())
                return true;
        }
    }
    return false;
}

QFont styledFont()
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(26);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikeOut(true);
    return font;
}

// Runs answer on the modal dialog showing next: a colour dialog when colours, else another one.
void whenModal(std::function<void(QWidget*)> answer, bool colours = false)
{
    QTimer::singleShot(0, [answer, colours] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || (qobject_cast<QColorDialog*>(modal) != nullptr) != colours) {
            whenModal(answer, colours);
            return;
        }
        answer(modal);
    });
}

// The part of Qt's font chooser that the caption (without its "&") names: the family and style
// lists, the size box.
QWidget* chooserBox(QFontDialog* fonts, const QString& caption)
{
    if (!fonts)
        return nullptr;
    for (QLabel* label : fonts->findChildren<QLabel*>()) {
        if (QString(label->text()).remove(QLatin1Char('&')) == caption)
            return label->buddy();
    }
    return nullptr;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum Control { FontButton, ColourButton, Swatch };

QWidget* widgetOf(ConductorVentana& driver, Control control)
{
    return control == FontButton  ? static_cast<QWidget*>(driver.botonFuente())
        : control == ColourButton ? static_cast<QWidget*>(driver.botonColor())
                                  : driver.muestraColor();
}

// A click on control through the window; the control must be on show for the click to reach it.
void click(ConductorVentana& driver, Control control)
{
    QWidget* target = widgetOf(driver, control);
    QVERIFY(target->isVisible());
    driver.clic(target);
}

} // namespace

class TestFontColour : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TFTallivero> m_window;
    std::unique_ptr<ConductorVentana> m_driver;

    TFTallivero& window() { return *m_window; }
    ConductorVentana& driver() { return *m_driver; }
    FakeFontColorDialogs& dialogs() { return *m_platform->fontColorDialogs; }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
        m_window = std::make_unique<TFTallivero>();
        m_driver = std::make_unique<ConductorVentana>(*m_window, *m_platform);
        QVERIFY(driver().muestra());
    }
    void cleanup()
    {
        m_driver.reset();
        m_window.reset();
        m_platform.reset();
        idiomaCastellano = false;
    }

    void fontChoiceReachesTheLabel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("number label") << int(LabelNumero);
        QTest::newRow("text label") << int(LabelTexto);
    }

    void fontChoiceReachesTheLabel()
    {
        QFETCH(int, kind);
        MyLabel* label = driver().poneEtiqueta(kind, QPoint(40, 40));
        QFont current(QStringLiteral("DejaVu Sans"));
        current.setPointSize(12);
        label->cambiaFuente(FuenteEtiqueta { current, QColor(0, 0, 255) });
        driver().selecciona(label);
        driver().documento().setModificado(false);
        const QSize before = label->size();

        const QColor red(255, 0, 0);
        dialogs().fontAnswers = { { true, styledFont(), red, false } };
        click(driver(), FontButton);

        // The dialog opened on the label's own font and colour, owned by the window.
        QCOMPARE(dialogs().fontCalls.size(), 1);
        QCOMPARE(dialogs().fontCalls[0].font, current);
        QCOMPARE(dialogs().fontCalls[0].color, QColor(0, 0, 255));
        QCOMPARE(dialogs().owners.value(0), static_cast<QWidget*>(&driver().ventana()));

        const FuenteEtiqueta chosen { styledFont(), red };
        QCOMPARE(label->fuenteCanvas(), chosen);
        QCOMPARE(label->fuenteControl(), chosen);
        QVERIFY(label->fuenteCanvas().fuente.underline());
        QVERIFY(label->fuenteCanvas().fuente.strikeOut());
        QVERIFY(label->size() != before); // redrawn with the larger font
        QVERIFY(drawnIn(*label, red));
        QVERIFY(!label->isTransparent()); // still shown selected
        QCOMPARE(driver().colorMostrado(), red);
        QVERIFY(driver().documento().modificado());
        QCOMPARE(driver().controlEnUso(), static_cast<QObject*>(driver().botonFuente()));
    }

    void colourChoiceChangesOnlyTheColour_data()
    {
        QTest::addColumn<int>("control");
        QTest::newRow("colour button") << int(ColourButton);
        QTest::newRow("colour swatch") << int(Swatch);
    }

    void colourChoiceChangesOnlyTheColour()
    {
        QFETCH(int, control);
        MyLabel* label = driver().poneEtiqueta(LabelNumero, QPoint(40, 40));
        label->cambiaFuente(FuenteEtiqueta { styledFont(), QColor(0, 0, 0) });
        driver().selecciona(label);
        driver().documento().setModificado(false);
        const FuenteEtiqueta control0 = label->fuenteControl();

        const QColor green(0, 160, 0);
        dialogs().colorAnswers = { green };
        click(driver(), Control(control));

        QCOMPARE(dialogs().colorCalls.size(), 1);
        QVERIFY(dialogs().colorCalls[0].fullOpen);
        QCOMPARE(label->fuenteCanvas().color, green);
        QCOMPARE(label->fuenteCanvas().fuente, styledFont());
        QCOMPARE(label->fuenteControl(), control0);
        QVERIFY(drawnIn(*label, green));
        QVERIFY(!drawnIn(*label, QColor(0, 0, 0)));
        QCOMPARE(driver().colorMostrado(), green);
        QVERIFY(driver().documento().modificado());
        // The swatch counts as the colour button.
        QCOMPARE(driver().controlEnUso(), static_cast<QObject*>(driver().botonColor()));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("control");
        QTest::newRow("font button") << int(FontButton);
        QTest::newRow("colour button") << int(ColourButton);
        QTest::newRow("colour swatch") << int(Swatch);
    }

    void cancelChangesNothing()
    {
        QFETCH(int, control);
        MyLabel* label = driver().poneEtiqueta(LabelTexto, QPoint(40, 40));
        driver().selecciona(label);
        driver().documento().setModificado(false);
        driver().clic(driver().caja(ConductorVentana::Caja::Izquierda));
        QCOMPARE(driver().controlEnUso(),
            static_cast<QObject*>(driver().caja(ConductorVentana::Caja::Izquierda)));
        const QColor swatch = driver().colorMostrado();
        const FuenteEtiqueta font = label->fuenteCanvas();
        const QImage picture = label->picture();

        dialogs().fontAnswers = { { false, styledFont(), QColor(255, 0, 0), false } };
        dialogs().colorAnswers = { QColor() };
        click(driver(), Control(control));

        QCOMPARE(dialogs().fontCalls.size() + dialogs().colorCalls.size(), 1);
        QCOMPARE(label->fuenteCanvas(), font);
        QCOMPARE(label->fuenteControl(), font);
        QCOMPARE(label->picture(), picture);
        QCOMPARE(driver().colorMostrado(), swatch);
        QVERIFY(!driver().documento().modificado());
        QCOMPARE(driver().controlEnUso(),
            static_cast<QObject*>(driver().caja(ConductorVentana::Caja::Izquierda)));
    }

    void withoutATextLabelNoDialogOpens_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("selected"); // -1: no label
        for (int control : { int(FontButton), int(ColourButton), int(Swatch) }) {
            const char* name = control == FontButton ? "font button"
                : control == ColourButton            ? "colour button"
                                                     : "swatch";
            QTest::addRow("%s, nothing selected", name) << control << -1;
            QTest::addRow("%s, image label selected", name) << control << int(LabelImagen);
        }
    }

    void withoutATextLabelNoDialogOpens()
    {
        QFETCH(int, control);
        QFETCH(int, selected);
        if (selected >= 0)
            driver().selecciona(driver().poneEtiqueta(selected, QPoint(40, 40)));
        driver().documento().setModificado(false);
        // The label clicked on, if any: the buttons do not take its place.
        QObject* const used = driver().controlEnUso();
        dialogs().fontAnswers = { { true, styledFont(), QColor(255, 0, 0), false } };
        dialogs().colorAnswers = { QColor(255, 0, 0) };
        // The panel hides the controls here, so that no click through the window reaches them;
        // one sent to the control itself must change nothing either.
        QTest::mouseClick(widgetOf(driver(), Control(control)), Qt::LeftButton);
        QVERIFY(dialogs().fontCalls.isEmpty());
        QVERIFY(dialogs().colorCalls.isEmpty());
        QVERIFY(!driver().documento().modificado());
        QCOMPARE(driver().controlEnUso(), used);
        if (selected < 0)
            QVERIFY(!driver().controlEnUso());
    }

    void colourDialogStartsFromItsLastResult()
    {
        MyLabel* first = driver().poneEtiqueta(LabelNumero, QPoint(40, 40));
        MyLabel* second = driver().poneEtiqueta(LabelTexto, QPoint(40, 160));
        second->cambiaFuente(FuenteEtiqueta { styledFont(), QColor(0, 0, 255) });

        driver().selecciona(first);
        dialogs().colorAnswers = { QColor(200, 10, 10), QColor(), QColor(10, 10, 200) };
        click(driver(), ColourButton);
        quitaSeleccion(*first);

        driver().selecciona(second);
        click(driver(), Swatch); // cancelled
        click(driver(), ColourButton); // opens from the last colour chosen, not the label's

        QCOMPARE(dialogs().colorCalls.size(), 3);
        QCOMPARE(dialogs().colorCalls[0].color, QColor(0, 0, 0)); // black before the first use
        QCOMPARE(dialogs().colorCalls[1].color, QColor(200, 10, 10));
        QCOMPARE(dialogs().colorCalls[2].color, QColor(200, 10, 10));
        QCOMPARE(second->fuenteCanvas().color, QColor(10, 10, 200));
        QCOMPARE(first->fuenteCanvas().color, QColor(200, 10, 10));
    }

    void fontDialogOpensOnTheLabelsColourNotTheLastChoice()
    {
        MyLabel* first = driver().poneEtiqueta(LabelNumero, QPoint(40, 40));
        MyLabel* second = driver().poneEtiqueta(LabelNumero, QPoint(40, 160));
        second->cambiaFuente(FuenteEtiqueta { styledFont(), QColor(0, 128, 0) });
        driver().selecciona(first);
        dialogs().fontAnswers = { { true, styledFont(), QColor(255, 0, 0), false } };
        click(driver(), FontButton);
        driver().selecciona(second);
        click(driver(), FontButton); // script ran out: cancelled
        QCOMPARE(dialogs().fontCalls.size(), 2);
        QCOMPARE(dialogs().fontCalls[1].color, QColor(0, 128, 0));
    }

    void fontDialogFailureFallsBackToScreenFonts()
    {
        MyLabel* label = driver().poneEtiqueta(LabelNumero, QPoint(40, 40));
        QFont current(QStringLiteral("DejaVu Sans"));
        current.setPointSize(14);
        label->cambiaFuente(FuenteEtiqueta { current, QColor(0, 0, 255) });
        driver().selecciona(label);
        driver().documento().setModificado(false);

        dialogs().fontAnswers = { { true, styledFont(), QColor(255, 0, 0), true } };
        click(driver(), FontButton);

        // The failed attempt still gives the label the font the dialog holds: its own.
        QCOMPARE(label->fuenteCanvas(), (FuenteEtiqueta { current, QColor(0, 0, 255) }));
        QVERIFY(driver().documento().modificado());
        QCOMPARE(driver().colorMostrado(), QColor(0, 0, 255));
        QCOMPARE(driver().controlEnUso(), static_cast<QObject*>(driver().botonFuente()));
        QVERIFY(m_platform->messages->calls.isEmpty());

        // From then on the dialog offers screen fonts only.
        QCOMPARE(dialogs().fontCalls[0].devices, FontDialogState::Devices::ScreenAndPrinter);
        click(driver(), FontButton);
        QCOMPARE(dialogs().fontCalls.size(), 2);
        QCOMPARE(dialogs().fontCalls[1].devices, FontDialogState::Devices::ScreenOnly);
    }

    void swatchIgnoresOtherButtons()
    {
        driver().selecciona(driver().poneEtiqueta(LabelNumero, QPoint(40, 40)));
        dialogs().colorAnswers = { QColor(255, 0, 0) };
        QTest::mouseClick(driver().ventana().windowHandle(), Qt::RightButton, Qt::NoModifier,
            driver().muestraColor()->mapTo(
                &driver().ventana(), driver().muestraColor()->rect().center()));
        QVERIFY(dialogs().colorCalls.isEmpty());
    }

    void realFontDialogReturnsFontAndColour()
    {
        QtFontColorDialogs real;
        FontDialogState state;
        state.font = QFont(QStringLiteral("DejaVu Sans"), 12);
        state.color = QColor(0, 0, 255);
        QFont seen;
        whenModal([&seen](QWidget* modal) {
            auto* fonts = modal->findChild<QFontDialog*>();
            QVERIFY(fonts);
            seen = fonts->currentFont();
            fonts->setCurrentFont(styledFont());
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(real.chooseFont(&window(), state));
        QCOMPARE(seen.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(state.font.family(), styledFont().family());
        QVERIFY(state.font.underline());
        QVERIFY(state.font.strikeOut());
        QCOMPARE(state.color, QColor(0, 0, 255)); // the colour was not touched
    }

    // The real dialog opened on a label's font and left with OK (or Return in one of its boxes)
    // without a change gives the label back its font: the saved project is the same, byte for
    // byte, whether the label's family is installed, stood in for by the system, or missing.
    // Changing the size alone changes the size alone.
    void realFontDialogWithoutAChangeKeepsTheProject_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("size");
        QFont installed(QStringLiteral("DejaVu Serif"));
        installed.setPointSize(14);
        installed.setBold(true);
        QFont missing(QStringLiteral("Tallivero Missing Sans"));
        missing.setPointSize(12);
        missing.setItalic(true);
        const QList<std::pair<const char*, QFont>> fonts { { "default Arial",
                                                               fuenteInicialEtiqueta().fuente },
            { "installed DejaVu Serif bold", installed }, { "missing family italic", missing } };
        for (const auto& [name, font] : fonts) {
            QTest::addRow("%s, OK", name) << font << "OK"
                                          << "";
            QTest::addRow("%s, Return in the family box", name) << font << "Font"
                                                                << "";
            QTest::addRow("%s, Return in the style box", name) << font << "Font style"
                                                               << "";
            QTest::addRow("%s, Return in the size box", name) << font << "Size"
                                                              << "";
            QTest::addRow("%s, size 31 typed", name) << font << "Size"
                                                     << "31";
        }
    }
    void realFontDialogWithoutAChangeKeepsTheProject()
    {
        QFETCH(QFont, font);
        QFETCH(QString, how);
        QFETCH(QString, size);
        MyLabel* label = driver().poneEtiqueta(LabelTexto, QPoint(40, 40));
        label->cambiaFuente(FuenteEtiqueta { font, QColor(0, 0, 255) });
        driver().guardaEtiqueta(label);
        driver().selecciona(label);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fonts.tlq"));
        m_platform->dialogs->paths = { path };
        QCOMPARE(driver().guardaComo().status, SaveResult::Saved);
        const QByteArray before = bytesOf(path);
        const QByteArray eol("\n");
        QVERIFY(before.contains("Font_name=" + font.family().toUtf8() + eol));

        platform::install(std::make_unique<QtFontColorDialogs>());
        QString opened;
        bool found = true;
        bool stillOpen = false;
        whenModal([&](QWidget* modal) {
            auto* fonts = modal->findChild<QFontDialog*>();
            QWidget* box = chooserBox(fonts, how);
            if (!fonts || (how != QLatin1String("OK") && !box)) {
                found = false;
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            opened = fonts->currentFont().family();
            if (how == QLatin1String("OK")) {
                modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                return;
            }
            box->setFocus(Qt::OtherFocusReason);
            if (!size.isEmpty()) {
                qobject_cast<QLineEdit*>(box)->selectAll();
                for (const QChar c : size)
                    QTest::keyClick(modal->windowHandle(), c.toLatin1());
            }
            QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
            if (modal->isVisible()) { // so that the test goes on after a failure
                stillOpen = true;
                static_cast<QDialog*>(modal)->reject();
            }
        });
        click(driver(), FontButton);
        QVERIFY(found);
        QVERIFY2(!stillOpen, "Return left the dialog open");
        QVERIFY(!QApplication::activeModalWidget());
        // The chooser opened on the family the label's text is drawn in.
        QCOMPARE(opened, QFontInfo(font).family());
        QVERIFY(driver().documento().modificado());

        QVERIFY(driver().guarda().isSaved());
        const QByteArray after = bytesOf(path);
        if (size.isEmpty()) {
            QCOMPARE(after, before);
            return;
        }
        // The size and the width of the label's box (which follows its text) change, nothing
        // else: the family name is the label's own.
        const QList<QByteArray> was = before.split('\n');
        const QList<QByteArray> is = after.split('\n');
        QCOMPARE(is.size(), was.size());
        QStringList changed;
        for (qsizetype i = 0; i < is.size(); ++i) {
            if (is[i] != was[i])
                changed << QString::fromUtf8(is[i]);
        }
        QCOMPARE(changed.filter(QStringLiteral("Font_size=")), QStringList { "Font_size=" + size });
        QCOMPARE(changed.size(), changed.filter(QRegularExpression("^(Font_size|Width)=")).size());
        QVERIFY(after.contains("Font_name=" + font.family().toUtf8() + eol));
    }

    // Esc, wherever it is pressed in the dialog, closes the dialog and changes nothing.
    void realFontDialogEscapeClosesIt_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("family box") << "Font";
        QTest::newRow("style box") << "Font style";
        QTest::newRow("size box") << "Size";
    }
    void realFontDialogEscapeClosesIt()
    {
        QFETCH(QString, box);
        MyLabel* label = driver().poneEtiqueta(LabelNumero, QPoint(40, 40));
        const FuenteEtiqueta before { styledFont(), QColor(0, 0, 255) };
        label->cambiaFuente(before);
        driver().selecciona(label);
        driver().documento().setModificado(false);
        platform::install(std::make_unique<QtFontColorDialogs>());
        bool visibleAfterEsc = true;
        whenModal([&](QWidget* modal) {
            QWidget* part = chooserBox(modal->findChild<QFontDialog*>(), box);
            if (part) {
                part->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(modal->windowHandle(), Qt::Key_Down); // a choice, then abandoned
                QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
                visibleAfterEsc = modal->isVisible();
            }
            if (modal->isVisible()) // so that the test goes on after a failure
                static_cast<QDialog*>(modal)->reject();
        });
        click(driver(), FontButton);
        QVERIFY(!visibleAfterEsc);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(label->fuenteCanvas(), before);
        QVERIFY(!driver().documento().modificado());
    }

    void realFontDialogColourButton_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("colour chosen, then OK returns it") << true;
        QTest::newRow("colour chosen, then Cancel keeps the state") << false;
    }

    void realFontDialogColourButton()
    {
        QFETCH(bool, accept);
        QtFontColorDialogs real;
        FontDialogState state;
        state.font = QFont(QStringLiteral("DejaVu Sans"), 12);
        state.color = QColor(0, 0, 255);
        whenModal([accept](QWidget* modal) {
            whenModal(
                [accept](QWidget* colours) {
                    auto* colourDialog = qobject_cast<QColorDialog*>(colours);
                    QVERIFY(colourDialog);
                    colourDialog->setCurrentColor(QColor(0, 128, 64));
                    colourDialog->accept();
                    whenModal([accept](QWidget* again) {
                        again->findChild<QDialogButtonBox*>()
                            ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                            ->click();
                    });
                },
                true);
            for (QPushButton* button : modal->findChildren<QPushButton*>()) {
                if (!button->icon().isNull() && button->text().isEmpty()) {
                    button->click();
                    return;
                }
            }
            QFAIL("no colour button");
        });
        QCOMPARE(real.chooseFont(&window(), state), accept);
        QCOMPARE(state.color, accept ? QColor(0, 128, 64) : QColor(0, 0, 255));
        QCOMPARE(state.font.family(), QStringLiteral("DejaVu Sans"));
    }

    void realColourDialogStartsFromTheStateAndReturnsTheChoice_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void realColourDialogStartsFromTheStateAndReturnsTheChoice()
    {
        QFETCH(bool, accept);
        QtFontColorDialogs real;
        ColorDialogState state;
        state.color = QColor(10, 20, 30);
        QColor seen;
        whenModal(
            [&seen, accept](QWidget* modal) {
                auto* colours = qobject_cast<QColorDialog*>(modal);
                QVERIFY(colours);
                seen = colours->currentColor();
                colours->setCurrentColor(QColor(200, 100, 50));
                if (accept)
                    colours->accept();
                else
                    colours->reject();
            },
            true);
        QCOMPARE(real.chooseColor(&window(), state), accept);
        QCOMPARE(seen, QColor(10, 20, 30));
        QCOMPARE(state.color, accept ? QColor(200, 100, 50) : QColor(10, 20, 30));
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestFontColour test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_font_colour.moc"
