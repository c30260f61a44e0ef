/*
 * Qt Test suite for the editor's main window: its state when new, its named child objects and
 * shortcuts, its size and captions, the switch between Spanish and English and how that choice is
 * kept in the settings file, the title bar text, Qt's own dialog texts under either language,
 * command-line handling, and shutdown while work runs. Each test gets a fresh TestPlatform from
 * init, and cleanup drops it and puts the global language flag and Qt's translations back to
 * English. Most tests wrap the window in a ConductorVentana, bound to the window and the platform,
 * to reach widgets and run commands the way a user would.
 */
#include "app/qt_translations.h"
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/main_window.h"
#include "ui/application.h"

#include "conductor_ventana.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    // Rebuilt for every test function and dropped in cleanup; each ConductorVentana takes a
    // reference to it, so a driver must not outlive the test function that made it.
    std::unique_ptr<TestPlatform> m_platform;

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        // A fixed US English locale makes shown texts and number formats match the expected
        // strings whatever the machine is set to.
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
    }
    void cleanup()
    {
        m_platform.reset();
        // Several tests switch to Spanish through this global and through Qt's translations;
        // without these two resets the next test would start in Spanish and its English
        // expectations would fail.
        idiomaCastellano = false;
        aplicaTextosQt(false);
    }

    void startsAsAnEmptyUntitledProject()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        // While it lives, the window is reachable through this global; destructorStopsRunningWork
        // checks that it goes back to null.
        QCOMPARE(FTallivero, &window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - Untitled"));
        QCOMPARE(window.documento().archivoProyecto(), QStringLiteral("Untitled"));
        QVERIFY(window.documento().sinNombre());
        QVERIFY(!window.documento().modificado());
        QVERIFY(window.documento().etiquetas().isEmpty());
        // A new project has no sheets yet; the fit value is what a new project starts with, and
        // the test after opening a file expects the file's own value instead.
        QCOMPARE(window.documento().n_pliegos(), 0u);
        QCOMPARE(window.documento().ajuste_predeterminado(), 1);
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("File"));
        QCOMPARE(d.tamanoFondoMostrado(), QStringLiteral("[px]"));
        // With no label selected, the per-kind page control is on its first page and shows only
        // its first tab.
        QCOMPARE(d.paginas()->currentIndex(), 0);
        QVERIFY(d.paginasPorTipo()->isTabVisible(0));
        QVERIFY(!d.paginasPorTipo()->isTabVisible(1));
        // The document's scale, 96 px : 25.4 mm, whatever the screen reports.
        QCOMPARE(kDocumentScale.mmToPxX(210.0), 794);
        // 297 mm at 96 px per 25.4 mm is 1122.5 px, shown here as 1123, just as 210 mm gives 793.7
        // and 794: the result is rounded to the nearest pixel.
        QCOMPARE(kDocumentScale.mmToPxY(297.0), 1123);
        // No work runs and no stop is pending at start; a flag left over by an earlier test would
        // show up here.
        QVERIFY(!work().running());
        QVERIFY(!work().stopRequested());
    }

    void namedComponents_data()
    {
        QTest::addColumn<QString>("name");
        // One data row per object name, so a missing child is reported under its own name rather
        // than failing the whole list at once.
        for (const char* name :
            { "MainMenu1", "Archivo1", "Nuevo1", "Abrir1", "Guardar1", "Guardarcomo1", "Cerrar1",
                "Imprimir1", "Salir1", "Edicin1", "Cortar1", "Copiar1", "Pegar1", "Eliminar1",
                "Idioma1", "castellano1", "English1", "Ayuda1", "AyudadeTallivero1", "WebSite1",
                "AcercadeTallivero1", "Panel1", "Panel3", "PageControl1", "TabSheet1", "GroupBox1",
                "BtnConfigurarImpresora", "LabelImpresora", "Label20", "LabelPapel", "Label21",
                "LabelImprimible", "BitBtn1", "GroupBox5", "Label15", "Edit10", "TabSheet2",
                "GroupBox2", "BtnAbrirImagen", "LblFile", "Label17", "SpeedButton4",
                "IncluirImagen", "Button1", "Label4", "TabSheet3", "GroupBox3", "Etiqueta",
                "GroupBox4", "BCancelar", "Edit1", "Edit2", "Edit7", "Edit8", "Edit11", "BitBtn11",
                "BitBtn6", "Panel4", "AlignBtnLeft", "AlignBtnCenter", "AlignBtnRight", "Button2",
                "PageControl2", "TabSheet4", "Edit3", "Edit4", "Edit9", "Edit5", "Edit6",
                "ComboLang", "TabSheet5", "SpeedButton5", "ListBox1", "TabSheet6", "SpeedButton6",
                "ListBox2", "ScrollBox1", "ReglaVert", "ReglaHor", "Panel2", "Image1", "Shape1",
                "PProgress", "SpeedButton3", "StatusBar1", "Image_Left", "Image_Right", "Image_Up",
                "Image_Down", "Eliminar_imagen", "Eliminar_etiqueta", "LabelPopupMenu", "LabelCopy",
                "LabelEliminar", "PanelPopupMenu", "Pegar2", "EliminarImagendeFondo1", "PopupMenu1",
                "Sequential1", "Variabledata1", "EImagenMenuOption", "TimerReglas", "Label1",
                "Label2", "Label3", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10",
                "Label12", "Label13", "Label14", "Label16", "Label18", "Label19" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void namedComponents()
    {
        QFETCH(QString, name);
        TFTallivero window;
        // The name is printed with the failure, since QVERIFY alone would not say which object was
        // missing.
        QVERIFY2(window.findChild<QObject*>(name) != nullptr, qPrintable(name));
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("New") << "Nuevo1" << QKeySequence(Qt::CTRL | Qt::Key_N);
        QTest::newRow("Save") << "Guardar1" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("Print") << "Imprimir1" << QKeySequence(Qt::CTRL | Qt::Key_P);
        // Exit carries Alt+F4 as an explicit shortcut on its action, so the comparison is exact
        // rather than left to the window system.
        QTest::newRow("Exit") << "Salir1" << QKeySequence(Qt::ALT | Qt::Key_F4);
        QTest::newRow("Cut") << "Cortar1" << QKeySequence(Qt::CTRL | Qt::Key_X);
        QTest::newRow("Copy") << "Copiar1" << QKeySequence(Qt::CTRL | Qt::Key_C);
        QTest::newRow("Paste") << "Pegar1" << QKeySequence(Qt::CTRL | Qt::Key_V);
        QTest::newRow("Delete") << "Eliminar1" << QKeySequence(Qt::CTRL | Qt::Key_Delete);
        QTest::newRow("Help") << "AyudadeTallivero1" << QKeySequence(Qt::Key_F1);
        QTest::newRow("Left") << "Image_Left" << QKeySequence(Qt::CTRL | Qt::Key_Left);
        QTest::newRow("Down") << "Image_Down" << QKeySequence(Qt::CTRL | Qt::Key_Down);
    }

    void shortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QKeySequence, shortcut);
        TFTallivero window;
        auto* action = window.findChild<QAction*>(name);
        QVERIFY(action);
        // The whole key sequence is compared, so a stray modifier or a second key fails the row.
        QCOMPARE(action->shortcut(), shortcut);
    }

    void sizeAndCaptions()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.show();
        // Sizes are read only once the window is exposed, after the window system has applied the
        // size and the minimum.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.width(), 1020);
        QCOMPARE(window.height(), 680); // asked for 670, the minimum height wins
        QCOMPARE(window.minimumSize(), QSize(800, 680));
        QCOMPARE(d.panelIzquierdo()->width(), 233);
        // The ruler timer ticks every 500 ms and runs as soon as the driver is in place, before
        // any project is opened.
        QCOMPARE(d.relojReglas()->interval(), 500);
        QVERIFY(d.relojReglas()->isActive());
        QCOMPARE(d.textoSitioWeb(), QStringLiteral("Web Site"));
        QCOMPARE(d.rotuloIzquierda(), QStringLiteral("X [mm]"));
        // The numbering combo holds four styles with Roman last; a new window starts on the first.
        QCOMPARE(d.numeracion()->count(), 4);
        QCOMPARE(d.numeracion()->itemText(3), QStringLiteral("Roman"));
        QCOMPARE(d.numeracion()->currentIndex(), 0);
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("Tallivero Test Printer"));
        QCOMPARE(d.tituloMenuArchivo(), QStringLiteral("File"));
    }

    void spanishFromTheSettingsFile()
    {
        // The settings file has to exist in the platform's data folder before the window is built,
        // since the test expects the Spanish title straight after construction.
        const QString folder = m_platform->dataDir.path() + QStringLiteral("/Brantovix/Tallivero");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/pref.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "lang=1" selects Spanish; languageSwitch shows the window writing 1 for Spanish and 2
        // for English.
        file.write("lang=1\n");
        file.close();
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        QVERIFY(idiomaCastellano);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - Sin Nombre"));
        QCOMPARE(d.tituloMenuArchivo(), QStringLiteral("&Archivo"));
    }

    void languageSwitch()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        // A printer name and a background file are put on show first, so that the switch can be
        // seen to keep these shown values instead of putting back their default captions.
        window.documento().setPrinterName(QStringLiteral("Office"));
        d.marcaImpresoraMostrada(QStringLiteral("Office"));
        window.documento().setArchivoImagen(QStringLiteral("/tmp/fondo.png"));
        d.marcaArchivoFondoMostrado(QStringLiteral("fondo.png"));
        d.eligeCastellano();
        QVERIFY(idiomaCastellano);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tallivero Brantovix® - Sin Nombre"));
        QCOMPARE(d.textoNuevo(), QStringLiteral("Nuevo"));
        QCOMPARE(d.impresoraMostrada(), QStringLiteral("Office"));
        QCOMPARE(d.archivoFondoMostrado(), QStringLiteral("fondo.png"));
        QCOMPARE(d.numeracion()->currentIndex(), -1); // no label selected: items rebuilt
        // The check marks are read after the language menu is opened, as a user would see them.
        d.abreMenuIdioma();
        QVERIFY(d.castellanoMarcado());
        QVERIFY(!d.inglesMarcado());
        QFile pref(m_platform->dataDir.path() + QStringLiteral("/Brantovix/Tallivero/pref.ini"));
        QVERIFY(pref.open(QIODevice::ReadOnly));
        // Choosing a language rewrites the whole settings file with the new choice, here Spanish
        // as 1.
        QCOMPARE(pref.readAll(), QByteArray("lang=1\n"));
        pref.close();

        d.eligeIngles();
        QVERIFY(!idiomaCastellano);
        // Back in English, the untitled project's name returns to the English placeholder, since
        // the title uses it.
        QCOMPARE(window.documento().archivoProyecto(), QStringLiteral("Untitled"));
        d.abreMenuIdioma();
        QVERIFY(!d.castellanoMarcado());
        QVERIFY(d.inglesMarcado());
        QVERIFY(pref.open(QIODevice::ReadOnly));
        QCOMPARE(pref.readAll(), QByteArray("lang=2\n"));
    }

    void titleBarIsExactlyTheProgramsTitle_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QString>("title");
        // Only the untitled placeholder depends on the language; a named project's title is the
        // file's base name in both languages.
        QTest::newRow("untitled") << false << false << "Tallivero Brantovix® - Untitled";
        QTest::newRow("untitled, Spanish") << true << false << "Tallivero Brantovix® - Sin Nombre";
        QTest::newRow("titled") << false << true << "Tallivero Brantovix® - rifa";
        QTest::newRow("titled, Spanish") << true << true << "Tallivero Brantovix® - rifa";
    }
    void titleBarIsExactlyTheProgramsTitle()
    {
        QFETCH(bool, spanish);
        QFETCH(bool, titled);
        QFETCH(QString, title);
        QStringList arguments;
        if (titled) {
            // A copy of a stored project is used under the name the title should show, so the
            // stored fixture itself is never changed.
            const QString project = m_platform->dataDir.filePath(QStringLiteral("rifa.tlq"));
            QVERIFY(QFile::copy(
                QStringLiteral(TALLIVERO_TEST_DATA "/project/old_v301_utf8_cr.tlq"), project));
            arguments << project;
        }
        TFTallivero window(arguments);
        ConductorVentana d(window, *m_platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (spanish)
            d.eligeCastellano();
        if (titled)
            QTRY_COMPARE(window.documento().etiquetas().size(), 1);
        QCOMPARE(window.windowTitle(), title);
        // The native window's title is checked as well, so the text the platform shows matches the
        // widget's own title.
        QCOMPARE(window.windowHandle()->title(), title);
        // The platform appends the application display name to every title once it is set;
        // unset, it follows the application name, and the title stays as the program set it.
        const QString name = QCoreApplication::applicationName();
        // The application name is set to a probe and restored at once, so later tests keep the
        // real name.
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        const QString displayName = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(name);
        QCOMPARE(displayName, QStringLiteral("probe"));
    }

    void qtOwnTextsFollowTheLanguageCommands()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        QDialogButtonBox shown(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // This box is built before the switch, so it starts in English; later it shows whether
        // boxes already on screen follow the change.
        QCOMPARE(shown.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));

        d.eligeCastellano();
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
            | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sí"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text(), QStringLiteral("&No"));
        // A box already on screen follows the switch too.
        QTRY_COMPARE(shown.button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));

        QFileDialog files(nullptr, QString(), QString(), QStringLiteral("PNG (*.png)"));
        // The Qt dialog is forced instead of the native one, because only the Qt dialog has child
        // widgets that can be found by object name.
        files.setOption(QFileDialog::DontUseNativeDialog, true);
        auto* typeLabel = files.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
        QVERIFY(typeLabel);
        QCOMPARE(typeLabel->text(), QStringLiteral("Ficheros de tipo:"));
        // The accept mode is set before the button box is looked up, so the box and its Cancel
        // button exist in their open-mode form.
        files.setAcceptMode(QFileDialog::AcceptOpen);
        auto* buttons = files.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));

        d.eligeIngles();
        QDialogButtonBox english(QDialogButtonBox::Ok | QDialogButtonBox::Yes);
        QCOMPARE(english.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(english.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Yes"));
        // The already shown box relabels itself on Qt's language change event, which arrives
        // through the event loop, so its text is polled with QTRY rather than read once.
        QTRY_COMPARE(shown.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    }

    void qtOwnTextsStayEnglishWithoutTheCatalogue()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // An empty folder offers no Qt catalogue, so asking for Spanish texts reports failure and
        // Qt's buttons stay in English.
        QVERIFY(!aplicaTextosQt(true, empty.path()));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        // Switching Qt's texts back to English succeeds even with no catalogue loaded, and leaves
        // the state clean for later tests.
        QVERIFY(aplicaTextosQt(false));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("scheduled");
        // Only a single argument is scheduled for opening, whatever its extension; with two
        // arguments nothing is scheduled.
        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("one, any extension") << QStringList { "/tmp/a.txt" } << "/tmp/a.txt";
        QTest::newRow("two") << QStringList { "/tmp/a.tlq", "/tmp/b.tlq" } << "";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, scheduled);
        TFTallivero window(arguments);
        ConductorVentana d(window, *m_platform);
        QCOMPARE(d.aperturaProgramada(), scheduled);
    }

    void destructorStopsRunningWork()
    {
        {
            // The guard marks a conversion as running for its lifetime; the window is built and
            // destroyed inside it, so its destructor meets running work.
            const WorkGuard converting(WorkState::Kind::Converting);
            {
                TFTallivero window;
            }
            // Destroying the window requested a stop and cleared the global pointer to the window.
            QVERIFY(work().stopRequested());
            QCOMPARE(FTallivero, nullptr);
        }
        // The stop request ends with the guard, so it does not leak into later tests.
        QVERIFY(!work().stopRequested());
    }

    void quitsCleanlyFromTheEventLoop()
    {
        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.show();
        // The exit command is run 50 ms later from inside the event loop, as a menu click would
        // be, and QTRY waits until the window has hidden.
        QTimer::singleShot(50, &window, [&d] { d.sal(); });
        QTRY_VERIFY(!window.isVisible());
    }
};

int main(int argc, char* argv[])
{
    // The program's own application object is created before any widget, as Qt requires, and the
    // test object is run against it.
    TalliveroApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_main_window.moc"
