/*
 * Builds and runs the label editor's main window. The constructor creates the widgets, wires them
 * and the document's signals, applies the language and starts an empty project. The destructor
 * tears them down in an order that keeps children from calling back into the half-destroyed
 * window. When the default-printer lookup is deferred, a PuertaArranque filter on the whole
 * application waits for the first paint or the first user input, then calls completarArranque,
 * which makes the lookup once. nuevoProyecto resets the document and the panels, and aplicarIdioma
 * rewrites every caption from the string tables.
 */
#include "editor/main_window.h"

#include "app/qt_translations.h"
#include "app/settings.h"
#include "app/string_tables.h"
#include "app/work_state.h"
#include "editor/main_window_label_host.h"
#include "editor/ocho_pirulitos.h"
#include "platform/platform.h"
#include "platform/printer_backend.h"
#include "platform/screen_metrics.h"
#include "sheet/mylabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

// The one live main window, for code outside it; the destructor clears it only while it still
// names this window.
TFTallivero* FTallivero = nullptr;

namespace
{

// Holds a window's default-printer lookup until the first paint of any widget, then makes it
// once control is back in the event loop; and makes it at once, before the event goes on, when
// user input reaches the application earlier. Gone once the lookup is made.
class PuertaArranque : public QObject
{
public:
    // Parented to the form, so it dies with the form at the latest; installed on the application,
    // it sees events sent to every object, not just the form.
    explicit PuertaArranque(TFTallivero& form)
        : QObject(&form)
        , m_form(form)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            // Only the first widget paint schedules the lookup. The zero-delay timer runs it once
            // control is back in the event loop, so the window is drawn first, and the timer is
            // tied to the form so it cannot fire after the form is gone.
            if (!m_programada && watched->isWidgetType()) {
                m_programada = true;
                QTimer::singleShot(0, &m_form, &TFTallivero::completarArranque);
            }
            break;
        // Input that arrives before that paint runs the lookup at once, so the event is handled
        // with the lookup already done.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::TouchBegin:
            // Deletes this filter; the event goes on to its receiver.
            m_form.completarArranque();
            break;
        default:
            break;
        }
        // Never consumes an event: the filter only watches.
        return false;
    }

private:
    TFTallivero& m_form;
    bool m_programada = false;
};

} // namespace

TFTallivero::TFTallivero(const QStringList& arguments, QWidget* parent, Arranque arranque)
    : QMainWindow(parent)
    , m_documento(std::make_unique<Documento>())
{
    // Set before nuevoProyecto below, which skips its own lookup while this is true.
    impresoraPorBuscar = arranque == Arranque::ImpresoraTrasPintar;
    FTallivero = this;
    createComponents();
    connectComponents();
    // The views of the document that the commands do not redraw themselves.
    connect(m_documento.get(), &Documento::modificadoCambiado, Guardar1, &QAction::setEnabled);
    connect(m_documento.get(), &Documento::archivoCambiado, this, &TFTallivero::actualizarTitulo);
    connect(m_documento.get(), &Documento::etiquetasCambiadas, this,
        &TFTallivero::etiquetasDelDocumento);
    connect(m_documento.get(), &Documento::etiquetaCambiada, this,
        [this](qsizetype indice) { etiquetaDelDocumento(indice); });
    connect(m_documento.get(), &Documento::etiquetaAgregada, this,
        &TFTallivero::etiquetaAgregadaAlDocumento);
    connect(m_documento.get(), &Documento::etiquetaQuitada, this,
        &TFTallivero::etiquetaQuitadaDelDocumento);
    // Takes the current modified flag, which the connection above only passes on from its next
    // signal.
    Guardar1->setEnabled(m_documento->modificado());

    // Parented to Panel2 yet held by the unique_ptr; the destructor resets it before QWidget frees
    // the children.
    pirulitos = std::make_unique<OchoPirulitos>();
    pirulitos->setParent(Panel2);
    m_labelHost = std::make_unique<MainWindowLabelHost>(*this);
    setLabelHost(m_labelHost.get());

    setAcceptDrops(true);
    // The language is decided before any caption is written. aplicarIdioma leaves ComboLang with
    // no item selected, so index 0 is chosen after it.
    idiomaCastellano = decideIdiomaCastellano();
    aplicarIdioma();
    ComboLang->setCurrentIndex(0);
    // Comes after aplicarIdioma, so the untitled project gets its name (text 101) in the chosen
    // language.
    nuevoProyecto();
    resize(1020, 670);
    ajustaAPantalla();
    // Exactly one argument is taken as a project to open; no argument, or more than one, opens
    // nothing.
    if (arguments.size() == 1)
        programarApertura(arguments.constFirst());
    TimerReglas->start();
    if (impresoraPorBuscar) {
        // Listed among the helpers so the destructor deletes it before the window's children go.
        puertaArranque = new PuertaArranque(*this);
        m_ayudantes.append(puertaArranque);
    }
}

void TFTallivero::completarArranque()
{
    // Both the timer and an input event may call this; the flag makes the lookup happen once,
    // whichever comes first.
    if (!impresoraPorBuscar)
        return;
    impresoraPorBuscar = false;
    // Deleted later: it may be the filter that called.
    if (puertaArranque) {
        qApp->removeEventFilter(puertaArranque);
        puertaArranque->deleteLater();
    }
    impresoraPredeterminada();
}

TFTallivero::~TFTallivero()
{
    // Work that ends during teardown must no longer call this window's listener, and any running
    // work is asked to stop.
    work().removeListener(this);
    work().requestStop();
    // Nothing a child does as it goes may reach this half-destroyed window: the filters and
    // connections that call into the window end before QWidget's destructor frees the children.
    for (const QPointer<QObject>& ayudante : std::as_const(m_ayudantes))
        delete ayudante.data();
    m_ayudantes.clear();
    // Only the connections from children to this window are cut; connections among the children
    // stay.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
    QThread::yieldCurrentThread();
    setAcceptDrops(false);
    TimerReglas->stop();
    // Labels and the clipboard copy go first: an image label hides the resize handles as it dies.
    const QList<MyLabel*> labels = label_vector;
    label_vector.clear();
    qDeleteAll(labels);
    labelCopiado.reset();
    setLabelHost(nullptr);
    // Reset here, while Panel2, its parent, still exists, so its own destructor detaches it
    // instead of Panel2 deleting it a second time.
    pirulitos.reset();
    if (FTallivero == this)
        FTallivero = nullptr;
}

void TFTallivero::actualizarTitulo()
{
    // The title is text 74, then " - ", then the document's name, for example the untitled name
    // after nuevoProyecto.
    setWindowTitle(textoIdioma(74) + QStringLiteral(" - ") + m_documento->nombre());
}

void TFTallivero::tomarMetricasPantalla()
{
    const ScreenMetrics& screen = platform::screen();
    horzSize = screen.horzSizeMm();
    desktopHorzRes = screen.desktopHorzRes();
    // Label boxes, the file and the print work in the document's unit (scale()); the screen
    // only shows it.
    vista = ViewScale::forScreen(desktopHorzRes, horzSize);
}

void TFTallivero::nuevoProyecto()
{
    m_documento->setArchivo(textoIdioma(101), true);
    actualizarTitulo();
    m_documento->setArchivoImagen(QString());
    PageControl1->setCurrentIndex(0);
    {
        // Switched with PageControl2's signals blocked, so its tab-change handlers do not run for
        // this reset; only the first tab stays visible.
        const QSignalBlocker blocker(PageControl2);
        PageControl2->setCurrentIndex(0);
        PageControl2->setTabVisible(0, true);
        PageControl2->setTabVisible(1, false);
    }
    ListBox1->clear();
    ListBox2->clear();
    arrastreX = 0;
    arrastreY = 0;
    tomarMetricasPantalla();
    mostrarHojaSinPapel();
    imagenCargada = false;
    fijaCajaFondo(QRect());
    Image1->clear();
    // A loaded background keeps its size but is painted white rather than dropped.
    if (!m_documento->imagenFondo().isNull()) {
        QImage blanca = m_documento->imagenFondo();
        blanca.fill(Qt::white);
        m_documento->setImagenFondo(blanca);
    }
    colocandoLabel = false;
    salirModoColocar();
    m_documento->setNPliegos(0);
    Edit10->clear();
    LblFile->setText(textoSinImagen());
    Label17->setText(QStringLiteral("[px]"));
    IncluirImagen->setChecked(true);
    m_documento->setModificado(false);
    agarreX = 0;
    agarreY = 0;
    // A window made with Arranque::ImpresoraTrasPintar asks once it is painted; a new project
    // later asks at once.
    if (!impresoraPorBuscar)
        impresoraPredeterminada();
    StatusBar1->clearMessage();
    m_documento->setBordes(0, 0, 0, 0);
    m_documento->setAjustePredeterminado(1);
}

void TFTallivero::aplicarIdioma()
{
    // Qt's own dialog texts switch first. The keys below index the string tables, and one key may
    // caption several widgets: 6 is used by both Imprimir1 and BitBtn1, and 47 by three widgets.
    aplicaTextosQt(idiomaCastellano);
    // An untitled project is named in the current language.
    m_documento->aplicaIdioma();
    actualizarTitulo();
    Archivo1->setTitle(textoIdioma(0));
    Nuevo1->setText(textoIdioma(1));
    Abrir1->setText(textoIdioma(2));
    Guardar1->setText(textoIdioma(3));
    Guardarcomo1->setText(textoIdioma(4));
    Cerrar1->setText(textoIdioma(5));
    Imprimir1->setText(textoIdioma(6));
    Salir1->setText(textoIdioma(7));
    Edicin1->setTitle(textoIdioma(8));
    Cortar1->setText(textoIdioma(9));
    Copiar1->setText(textoIdioma(10));
    Pegar1->setText(textoIdioma(12));
    Eliminar1->setText(textoIdioma(47));
    Ayuda1->setTitle(textoIdioma(23));
    AyudadeTallivero1->setText(textoIdioma(24));
    AcercadeTallivero1->setText(textoIdioma(26));
    Idioma1->setTitle(textoIdioma(27));
    PageControl1->setTabText(0, textoIdioma(34));
    PageControl1->setTabText(1, textoIdioma(35));
    PageControl1->setTabText(2, textoIdioma(36));
    GroupBox1->setTitle(textoIdioma(38));
    BtnConfigurarImpresora->setText(textoIdioma(39));
    // Only while the document names no printer is the label given text 34; otherwise its text is
    // left as it is.
    if (m_documento->PrinterName().isEmpty())
        LabelImpresora->setText(textoIdioma(34));
    Label20->setText(textoIdioma(40));
    Label21->setText(textoIdioma(41));
    Label15->setText(textoIdioma(42));
    BitBtn1->setText(textoIdioma(6));
    GroupBox2->setTitle(textoIdioma(43));
    BtnAbrirImagen->setText(textoIdioma(44));
    if (m_documento->archivoImagen().isEmpty())
        LblFile->setText(textoSinImagen());
    SpeedButton4->setText(textoIdioma(45));
    IncluirImagen->setText(textoIdioma(46));
    Label4->setText(textoIdioma(47));
    OpenPictureDialog1.title = textoIdioma(44);
    OpenPictureDialog1.filter = textoIdioma(78);
    SaveDialog1.filter = textoIdioma(32);
    SaveDialog1.title = textoIdioma(33);
    LabelCopy->setText(textoIdioma(28));
    EliminarImagendeFondo1->setText(textoIdioma(31));
    Pegar2->setText(textoIdioma(30));
    LabelEliminar->setText(textoIdioma(29));
    Etiqueta->setText(textoIdioma(48));
    BCancelar->setText(textoIdioma(52));
    GroupBox4->setTitle(textoIdioma(53));
    Label1->setText(textoIdioma(54));
    Label2->setText(textoIdioma(55));
    Label14->setText(textoIdioma(56));
    Label12->setText(textoIdioma(57));
    Label13->setText(textoIdioma(58));
    Label6->setText(textoIdioma(59));
    Label7->setText(textoIdioma(60));
    Label3->setText(textoIdioma(61));
    Label16->setText(textoIdioma(62));
    AlignBtnLeft->setToolTip(textoIdioma(64));
    AlignBtnCenter->setToolTip(textoIdioma(65));
    AlignBtnRight->setToolTip(textoIdioma(66));
    Label19->setText(textoIdioma(63));
    Label5->setText(textoIdioma(67));
    Label8->setText(textoIdioma(69));
    {
        // ComboLang is rebuilt with its signals blocked, so clearing and refilling it fires none
        // of its handlers, and it ends with no item selected.
        const QSignalBlocker blocker(ComboLang);
        ComboLang->clear();
        for (int key : { 70, 71, 72, 73 })
            ComboLang->addItem(textoIdioma(key));
        ComboLang->setCurrentIndex(-1);
    }
    // The panel laid out for an image label keeps its height and width captions.
    if (PageControl2->isTabVisible(2))
        configurarPanel(2);
    Label18->setText(textoIdioma(47));
    Sequential1->setText(textoIdioma(49));
    Variabledata1->setText(textoIdioma(50));
    EImagenMenuOption->setText(textoIdioma(51));
    PageControl2->setTabText(0, textoIdioma(49));
    PageControl2->setTabText(1, textoIdioma(50));
    PageControl2->setTabText(2, textoIdioma(51));
    SpeedButton5->setText(textoIdioma(15));
    SpeedButton6->setText(textoIdioma(15));
    PrinterSetupTexts setup;
    setup.title = textoIdioma(39);
    setup.printer = textoIdioma(34);
    setup.paper = textoIdioma(126);
    // The setup dialog's texts that have no table key are chosen here from idiomaCastellano, along
    // with the language code es or en.
    setup.orientation
        = idiomaCastellano ? QStringLiteral("Orientación") : QStringLiteral("Orientation");
    setup.portrait = idiomaCastellano ? QStringLiteral("Vertical") : QStringLiteral("Portrait");
    setup.landscape = idiomaCastellano ? QStringLiteral("Horizontal") : QStringLiteral("Landscape");
    setup.source = idiomaCastellano ? QStringLiteral("Origen") : QStringLiteral("Source");
    setup.printerDefault = idiomaCastellano ? QStringLiteral("Predeterminado de la impresora")
                                            : QStringLiteral("Printer's default");
    setup.ok = textoIdioma(121);
    setup.cancel = textoIdioma(52);
    setup.language = idiomaCastellano ? QStringLiteral("es") : QStringLiteral("en");
    platform::printers().setSetupTexts(setup);
}

void TFTallivero::connectComponents()
{
    connect(TimerReglas, &QTimer::timeout, this, &TFTallivero::TimerReglasTimer);
    // The rulers and the scroll area's viewport send their events to eventFilter below.
    ReglaHor->installEventFilter(this);
    ReglaVert->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);
    connect(castellano1, &QAction::triggered, this, &TFTallivero::castellano1Click);
    connect(English1, &QAction::triggered, this, &TFTallivero::English1Click);
    connect(Idioma1, &QMenu::aboutToShow, this, &TFTallivero::Idioma1Click);
    connect(AcercadeTallivero1, &QAction::triggered, this, &TFTallivero::AcercadeTallivero1Click);
    connect(BtnConfigurarImpresora, &QPushButton::clicked, this,
        &TFTallivero::BtnConfigurarImpresoraClick);
    connectPropertyPanel();
    connectLabelCommands();
    connectHandlesAndFont();
    connectOpening();
    connectImages();
    connectPrinting();
    connectLists();
}

bool TFTallivero::eventFilter(QObject* watched, QEvent* event)
{
    // Ruler paint events are handled first. A wheel event on the viewport is consumed only when
    // FormMouseWheel returns true.
    if (pintaRegla(watched, event))
        return true;
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel)
        return FormMouseWheel(static_cast<QWheelEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

void TFTallivero::salirModoColocar()
{
    // Leaves label-placing mode: the flag, Panel2's cursor and the Cancel button are reset
    // together.
    colocandoLabel = false;
    Panel2->unsetCursor();
    BCancelar->hide();
}
