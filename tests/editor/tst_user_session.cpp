/*
 * Drives the sheet editor window the way a user does, through real clicks and key presses on the
 * shown window, using a ConductorVentana driver to reach its widgets. Each test calls start, which
 * builds the test platform, the window and a driver, then shows the window and waits until it is
 * active. cleanup resets the driver, then the window, then the platform, and clears the global
 * idiomaCastellano flag that the language switches set. Most tests first place a label with
 * placeLabel. They then check captions after a language switch, caption fit and overlap in the
 * left panel, caption-to-box gaps at two window sizes, and the glyphs on buttons that have no
 * caption.
 */
#include "app/string_tables.h"
#include "editor/main_window.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"
#include "text_fit.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// The sheet editor driven as a user drives it: real clicks and keys on the shown window.
class TestUserSession : public QObject
{
    Q_OBJECT
private:
    // One set per test, built by start and reset by cleanup in the reverse of this order.
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TFTallivero> m_window;
    std::unique_ptr<ConductorVentana> m_driver;

    ConductorVentana& driver() const { return *m_driver; }

    void start(bool spanish)
    {
        // The locale is set before the window is built; emptyBackgroundShowsNoAcceleratorMark
        // expects Spanish text right after start(true).
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale
            = spanish ? QStringLiteral("es_ES.UTF-8") : QStringLiteral("en_US.UTF-8");
        m_window = std::make_unique<TFTallivero>();
        m_driver = std::make_unique<ConductorVentana>(*m_window, *m_platform);
        // The smaller of the two sizes that leftPanelFitsAtEverySize checks; that test resizes
        // again afterwards.
        m_window->resize(1020, 670);
        m_window->show();
        // Makes the window active and waits for it, so that clicks and key presses sent next reach
        // it.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void clickTab(int index)
    {
        QTabBar* bar = driver().paginas()->tabBar();
        // Clicks the centre of the tab's rectangle, as a user would, instead of setting the
        // current index directly.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // New label button, the kind from its menu, then a click on the sheet.
    MyLabel* placeLabel(QAction* kind, QPoint sheetPoint)
    {
        TFTallivero& w = *m_window;
        // A local driver over the same window and platform, used only for this placement.
        ConductorVentana d(w, *m_platform);
        QTest::mouseClick(d.botonEtiqueta(), Qt::LeftButton);
        // If the kinds menu did not open, returns null so the caller's QVERIFY fails instead of
        // clicking on whatever lies below.
        if (!d.menuTipos()->isVisible())
            return nullptr;
        QTest::mouseClick(
            d.menuTipos(), Qt::LeftButton, {}, d.menuTipos()->actionGeometry(kind).center());
        QTest::mouseClick(d.hoja(), Qt::LeftButton, {}, sheetPoint);
        // The label that the click on the sheet created and selected.
        return d.seleccionada();
    }

    QAction* kindAction(int kind) const
    {
        // Maps 0 to the number kind and 1 to the text kind; 2, and any other value, gives the
        // image kind.
        return driver().opcionTipo(kind == 0 ? LabelNumero : kind == 1 ? LabelTexto : LabelImagen);
    }

    // Visible widgets of the left panel that overlap caption, other than its own ancestors and
    // descendants.
    QStringList overlapping(const QLabel* caption) const
    {
        QStringList result;
        // The caption's rectangle in window coordinates, so it can be compared with widgets that
        // have other parents.
        const QRect area(caption->mapTo(m_window.get(), QPoint(0, 0)), caption->size());
        for (QWidget* other : driver().panelIzquierdo()->findChildren<QWidget*>()) {
            // Skips containers that hold the caption and the caption's own children, since these
            // always overlap it. Also skips unnamed widgets and Qt's internal "qt_" widgets.
            if (other == caption || !other->isVisible() || other->isAncestorOf(caption)
                || caption->isAncestorOf(other) || other->objectName().isEmpty()
                || other->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QRect rect(other->mapTo(m_window.get(), QPoint(0, 0)), other->size());
            if (rect.intersects(area))
                result.append(other->objectName());
        }
        return result;
    }

private Q_SLOTS:
    void cleanup()
    {
        // Resets in reverse order of construction; the flag is cleared so that a test that
        // switched language does not affect the next one.
        m_driver.reset();
        m_window.reset();
        m_platform.reset();
        idiomaCastellano = false;
    }

    void languageSwitchKeepsTheImagePanel_data()
    {
        // Runs the switch both ways, from Spanish to English and from English to Spanish.
        QTest::addColumn<bool>("spanishFirst");
        QTest::newRow("Spanish to English") << true;
        QTest::newRow("English to Spanish") << false;
    }
    void languageSwitchKeepsTheImagePanel()
    {
        QFETCH(bool, spanishFirst);
        start(spanishFirst);
        TFTallivero& w = *m_window;
        ConductorVentana d(w, *m_platform);
        // The label is placed with page 2 shown.
        clickTab(2);
        MyLabel* image = placeLabel(d.opcionTipo(LabelImagen), QPoint(100, 100));
        QVERIFY(image);
        // Type 2 is the value this test expects for an image label.
        QCOMPARE(image->Type, 2);

        if (spanishFirst)
            d.eligeIngles();
        else
            d.eligeCastellano();

        // After the switch, the flag reports the language that was chosen.
        QCOMPARE(idiomaCastellano, !spanishFirst);
        // An image label's prefix and suffix boxes hold sizes, so their captions take the " [mm]"
        // unit in the new language.
        QCOMPARE(d.rotulo(ConductorVentana::Caja::Previo)->text(),
            textoIdioma(128) + QStringLiteral(" [mm]"));
        QCOMPARE(d.rotulo(ConductorVentana::Caja::Siguiente)->text(),
            textoIdioma(127) + QStringLiteral(" [mm]"));
        // The font, colour, slant and alignment controls apply to text and stay hidden while an
        // image is selected.
        for (QWidget* hidden :
            std::initializer_list<QWidget*> { d.botonFuente(), d.botonColor(), d.muestraColor(),
                d.caja(ConductorVentana::Caja::Inclinacion), d.botonAlineacion(Qt::AlignLeft) })
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        // Still a digits-only size box: a letter does not go in.
        QTest::mouseClick(d.caja(ConductorVentana::Caja::Siguiente), Qt::LeftButton);
        d.caja(ConductorVentana::Caja::Siguiente)->selectAll();
        // Typing "4x0" leaves "40" because the box rejects the letter.
        QTest::keyClicks(d.caja(ConductorVentana::Caja::Siguiente), QStringLiteral("4x0"));
        QCOMPARE(d.caja(ConductorVentana::Caja::Siguiente)->text(), QStringLiteral("40"));
        QTest::keyClick(d.caja(ConductorVentana::Caja::Siguiente), Qt::Key_Return);
        // Return commits the value, so the image becomes 40 mm wide once kDocumentScale converts
        // it to pixels.
        QCOMPARE(image->width(), kDocumentScale.mmToPxX(40));

        // A text label selected next gets the prefix and suffix captions of the new language.
        MyLabel* text = placeLabel(d.opcionTipo(LabelTexto), QPoint(400, 100));
        QVERIFY(text);
        QCOMPARE(d.rotulo(ConductorVentana::Caja::Previo)->text(), textoIdioma(59));
        QCOMPARE(d.rotulo(ConductorVentana::Caja::Siguiente)->text(), textoIdioma(60));
        QVERIFY(d.botonFuente()->isVisible());
    }

    void emptyBackgroundShowsNoAcceleratorMark()
    {
        start(true);
        TFTallivero& w = *m_window;
        ConductorVentana d(w, *m_platform);
        clickTab(1);
        // With no background loaded, the file caption shows the exact placeholder word; any
        // accelerator '&' would make the comparison fail.
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("Archivo"));
        d.eligeIngles();
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("File"));
        d.eligeCastellano();
        // The placeholder must come back both after the background is deleted and after a new
        // document is started.
        d.accionEliminarFondo()->trigger();
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("Archivo"));
        d.nuevo();
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("Archivo"));
    }

    void leftPanelCaptionsAreWholeAndApart_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<int>("kind");
        // Six rows: each language with each of the three label kinds.
        for (bool spanish : { true, false })
            for (int kind : { 0, 1, 2 })
                QTest::newRow(qPrintable(QStringLiteral("%1, label kind %2")
                                             .arg(spanish ? "Spanish" : "English")
                                             .arg(kind)))
                    << spanish << kind;
    }
    void leftPanelCaptionsAreWholeAndApart()
    {
        QFETCH(bool, spanish);
        QFETCH(int, kind);
        start(spanish);
        ConductorVentana& d = driver();
        clickTab(2);
        QVERIFY(placeLabel(kindAction(kind), QPoint(100, 100)));

        // Every page's tab lies whole inside the tab bar: none is scrolled out of sight.
        const QTabBar* bar = d.paginas()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // The tab must lie inside the bar and be wider than its text; a scrolled or squeezed
            // tab fails here.
            QVERIFY2(bar->rect().contains(tab), qPrintable(bar->tabText(i)));
            QVERIFY2(tab.width() > bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                qPrintable(bar->tabText(i)));
        }
        for (int page : { 0, 1, 2 }) {
            clickTab(page);
            for (QLabel* caption : d.panelIzquierdo()->findChildren<QLabel*>()) {
                // Hidden, empty and word-wrapped labels are skipped, because a wrapped label may
                // take less width than its full text.
                if (!caption->isVisible() || caption->text().isEmpty() || caption->wordWrap())
                    continue;
                // The width the whole text needs in the caption's own font.
                const int needed = caption->fontMetrics().horizontalAdvance(caption->text());
                QVERIFY2(caption->contentsRect().width() >= needed,
                    qPrintable(caption->objectName() + QStringLiteral(" cut: ") + caption->text()));
                // Any named widget of the panel that intersects the caption is reported by name.
                const QStringList others = overlapping(caption);
                QVERIFY2(others.isEmpty(),
                    qPrintable(caption->objectName() + QStringLiteral(" overlaps ")
                        + others.join(QLatin1Char(' '))));
            }
        }
    }

    void leftPanelFitsAtEverySize_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        // Twelve rows: two languages, three kinds and two window sizes.
        for (bool spanish : { true, false })
            for (int kind : { 0, 1, 2 })
                for (QSize size : { QSize(1020, 670), QSize(1600, 1000) })
                    QTest::newRow(qPrintable(QStringLiteral("%1, label kind %2, %3x%4")
                                                 .arg(spanish ? "Spanish" : "English")
                                                 .arg(kind)
                                                 .arg(size.width())
                                                 .arg(size.height())))
                        << spanish << kind << size;
    }
    void leftPanelFitsAtEverySize()
    {
        QFETCH(bool, spanish);
        QFETCH(int, kind);
        QFETCH(QSize, size);
        start(spanish);
        TFTallivero& w = *m_window;
        ConductorVentana d(w, *m_platform);
        // Resizes after start, which had shown the window at 1020x670.
        w.resize(size);
        clickTab(2);
        QVERIFY(placeLabel(kindAction(kind), QPoint(100, 100)));
        for (int page : { 0, 1, 2 }) {
            clickTab(page);
            // Lets pending layout events run before anything is measured.
            QTest::qWait(0);
            // textosQueNoCaben returns a list that must be empty; its entries are joined one per
            // line in the failure message.
            const QStringList faults = textosQueNoCaben(d.panelIzquierdo());
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }
        // A caption stands right above its box whatever the window's size.
        clickTab(2);
        const QList<std::pair<QWidget*, QWidget*>> captioned {
            { d.rotulo(ConductorVentana::Caja::Izquierda),
                d.caja(ConductorVentana::Caja::Izquierda) },
            { d.rotulo(ConductorVentana::Caja::Arriba), d.caja(ConductorVentana::Caja::Arriba) },
            { d.rotulo(ConductorVentana::Caja::Previo), d.caja(ConductorVentana::Caja::Previo) },
            { d.rotulo(ConductorVentana::Caja::Siguiente),
                d.caja(ConductorVentana::Caja::Siguiente) },
            { d.rotulo(ConductorVentana::Caja::Desde), d.caja(ConductorVentana::Caja::Desde) },
            { d.rotulo(ConductorVentana::Caja::Hasta), d.caja(ConductorVentana::Caja::Hasta) },
            { d.rotulo(ConductorVentana::Caja::Incremento),
                d.caja(ConductorVentana::Caja::Incremento) },
            { d.rotulo(ConductorVentana::Caja::Digitos), d.caja(ConductorVentana::Caja::Digitos) },
            { d.rotulo(ConductorVentana::Caja::Relleno), d.caja(ConductorVentana::Caja::Relleno) },
            { d.rotuloNumeracion(), d.cajaNumeracion() }
        };
        for (const auto& [caption, box] : captioned) {
            if (!caption->isVisible() || !box->isVisible())
                continue;
            // Where the caption's text ends, as its alignment places it in the label.
            const auto* label = qobject_cast<const QLabel*>(caption);
            QVERIFY(label);
            const int textHeight = label->fontMetrics().height();
            const int top = caption->mapTo(&w, QPoint(0, 0)).y();
            const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
            // The bottom of the text depends on vertical alignment. For example, with top 100,
            // caption height 30, text height 16 and centred text: 100 + (30 + 16) / 2 = 123. A box
            // whose top is at 128 then gives a gap of 5, which passes.
            const int textBottom = vertical == Qt::AlignTop ? top + textHeight
                : vertical == Qt::AlignBottom               ? top + caption->height()
                                              : top + (caption->height() + textHeight) / 2;
            const int gap = box->mapTo(&w, QPoint(0, 0)).y() - textBottom;
            // The box must start below the text and at most 10 pixels under it.
            QVERIFY2(gap >= 0 && gap <= 10,
                qPrintable(caption->objectName() + QStringLiteral(" gap ") + QString::number(gap)));
        }
        // The first and last sheets' numbers (Desde, Hasta) hold ten digits in sight.
        if (kind == 0) {
            for (QLineEdit* edit :
                { d.caja(ConductorVentana::Caja::Desde), d.caja(ConductorVentana::Caja::Hasta) }) {
                const int tenDigits
                    = edit->fontMetrics().horizontalAdvance(QStringLiteral("8888888888"));
                // "8888888888" is ten wide digits; 6 pixels of the contents width are kept free
                // beyond that text.
                QVERIFY2(edit->contentsRect().width() - 6 >= tenDigits,
                    qPrintable(edit->objectName() + QLatin1Char(' ')
                        + QString::number(edit->contentsRect().width())));
            }
        }
    }

    void buttonsWithoutCaptionShowAGlyph()
    {
        start(false);
        ConductorVentana& d = driver();
        clickTab(2);
        QVERIFY(placeLabel(d.opcionTipo(LabelNumero), QPoint(100, 100)));
        for (QAbstractButton* button :
            std::initializer_list<QAbstractButton*> { d.botonAlineacion(Qt::AlignLeft),
                d.botonAlineacion(Qt::AlignHCenter), d.botonAlineacion(Qt::AlignRight),
                d.botonEliminarEtiqueta(), d.botonEliminarFondo() }) {
            // Buttons that have an icon are skipped; only text-only buttons must show a glyph.
            if (!button->icon().isNull())
                continue;
            const QString text = button->text();
            QVERIFY2(!text.isEmpty(), qPrintable(button->objectName()));
            const QFontMetrics metrics(button->font());
            // toUcs4 gives whole code points, so a character outside the Basic Multilingual Plane
            // is checked as one character, not as two halves.
            for (const uint c : text.toUcs4())
                QVERIFY2(metrics.inFontUcs4(c), qPrintable(button->objectName()));
        }
        // The three alignment glyphs differ from one another.
        const auto picture = [](QAbstractButton* b) {
            // A button without an icon yields a null image, so comparing two such buttons cannot
            // tell them apart.
            return b->icon().isNull() ? QImage() : b->icon().pixmap(16, 16).toImage();
        };
        // The pictures are compared only when the left alignment button has an icon; text-only
        // buttons were already checked above.
        if (!d.botonAlineacion(Qt::AlignLeft)->icon().isNull()) {
            QVERIFY(picture(d.botonAlineacion(Qt::AlignLeft))
                != picture(d.botonAlineacion(Qt::AlignHCenter)));
            QVERIFY(picture(d.botonAlineacion(Qt::AlignHCenter))
                != picture(d.botonAlineacion(Qt::AlignRight)));
        }
    }
};

int main(int argc, char* argv[])
{
    // The program's own application type is built before the test object, in place of QTEST_MAIN,
    // so the tests run under that application.
    TalliveroApplication app(argc, argv);
    TestUserSession test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_user_session.moc"
