#include "editor/main_window.h"

#include "platform/window_room.h"
#include "ui/cross_button.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace
{

// The sheet's background picture. A sheet of metres is drawn at fewer device pixels than the
// screen has (a drawing budget); QLabel would scale such a picture up to the whole sheet in
// screen pixels on every paint, so it is stretched here instead, over the exposed area only.
class FondoHoja : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull() || picture.devicePixelRatio() >= devicePixelRatioF()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), picture);
    }
};

// Gives a tab widget's page its layout the first time the page is shown. A tab widget's size hint
// asks every page for its own, and a page's layout asks every widget on it: for the pages the
// window's first paint does not show, work done before that paint for nothing. Until then the
// page has no layout, so its size hint is invalid (the tab widget leaves it out); the geometry of
// its widgets is set only once it is shown, as for any page of a tab widget. lay is called once,
// with the page, and must give the page a layout.
class PaginaDiferida : public QObject
{
public:
    PaginaDiferida(QWidget* page, std::function<void(QWidget*)> lay)
        : QObject(page)
        , m_lay(std::move(lay))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* page = static_cast<QWidget*>(watched);
            page->removeEventFilter(this);
            m_lay(page);
            // Before the paint of the page: as a layout the page had is activated when it shows.
            page->layout()->activate();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(QWidget*)> m_lay;
};

template<typename T, typename... Args> T* named(const char* name, Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    object->setObjectName(QLatin1String(name));
    return object;
}

QAction* menuAction(
    QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = named<QAction>(name, caption, menu);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

// A label, an edit and nothing else on one row.
QLineEdit* editRow(
    QGridLayout* grid, int row, int column, QLabel* caption, const char* editName, QWidget* parent)
{
    QLineEdit* edit = named<QLineEdit>(editName, parent);
    grid->addWidget(caption, row * 2, column);
    grid->addWidget(edit, row * 2 + 1, column);
    return edit;
}

// The form's font families in order of preference, from the first one installed on: the font
// chosen is the same as for the whole list, without the fallback fonts a missing first family has
// fontconfig look up. The whole list when none is installed.
QStringList familiasDelFormulario()
{
    const QStringList preferidas { QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
        QStringLiteral("Arial"), QStringLiteral("Helvetica") };
    const QStringList instaladas = QFontDatabase::families();
    const auto instalada = [&instaladas](const QString& familia) {
        // A family of several foundries is listed once a foundry, as "family [foundry]".
        return std::any_of(instaladas.cbegin(), instaladas.cend(), [&familia](const QString& f) {
            return f.compare(familia, Qt::CaseInsensitive) == 0
                || f.startsWith(familia + QStringLiteral(" ["), Qt::CaseInsensitive);
        });
    };
    const auto primera = std::find_if(preferidas.cbegin(), preferidas.cend(), instalada);
    return primera == preferidas.cend() ? preferidas : QStringList(primera, preferidas.cend());
}

// Four lines of text lined up on the left (0), the centre (1) or the right (2) of a 16-pixel box.
QIcon iconoAlineacion(int alignment)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    const int lengths[] = { 14, 8, 14, 8 };
    for (int i = 0; i < 4; ++i) {
        const int length = lengths[i];
        const int left = alignment == 0 ? 1 : alignment == 1 ? (16 - length) / 2 : 15 - length;
        const int y = 2 + i * 4;
        painter.drawLine(left, y, left + length - 1, y);
    }
    return QIcon(pixmap);
}

} // namespace

void TFTallivero::createComponents()
{
    setObjectName(QStringLiteral("FTallivero"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);
    // Where the designer's font is missing, a face with its narrow metrics keeps the captions of
    // the 233-pixel panel inside their places.
    QFont formFont;
    formFont.setFamilies(familiasDelFormulario());
    formFont.setPixelSize(12);
    setFont(formFont);
    setMinimumSize(800, 680);

    createMenus();
    createActions();

    auto* central = named<QWidget>("CentralWidget", this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setCentralWidget(central);
    createLeftPanel();
    createSheetArea();
    row->addWidget(Panel1);
    row->addWidget(ScrollBox1, 1);

    StatusBar1 = named<QStatusBar>("StatusBar1", this);
    setStatusBar(StatusBar1);

    TimerReglas = named<QTimer>("TimerReglas", this);
    TimerReglas->setInterval(500);

    OpenDialog1.defaultExt = QStringLiteral("tlq");
    OpenDialog1.filter = QStringLiteral("Tallivero (*.tlq)|*.tlq");
    SaveDialog1.defaultExt = QStringLiteral("tlq");
}

void TFTallivero::createMenus()
{
    MainMenu1 = named<QMenuBar>("MainMenu1", this);
    setMenuBar(MainMenu1);

    Archivo1 = named<QMenu>("Archivo1", QStringLiteral("&Archivo"), MainMenu1);
    Nuevo1 = menuAction(
        Archivo1, "Nuevo1", QStringLiteral("Nuevo"), QKeySequence(Qt::CTRL | Qt::Key_N));
    Abrir1 = menuAction(Archivo1, "Abrir1", QStringLiteral("Abrir"));
    Guardar1 = menuAction(
        Archivo1, "Guardar1", QStringLiteral("Guardar"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Guardar1->setEnabled(false);
    Guardarcomo1 = menuAction(Archivo1, "Guardarcomo1", QStringLiteral("Guardar Como..."));
    Cerrar1 = menuAction(Archivo1, "Cerrar1", QStringLiteral("Cerrar"));
    Imprimir1 = menuAction(
        Archivo1, "Imprimir1", QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    Salir1 = menuAction(
        Archivo1, "Salir1", QStringLiteral("Salir"), QKeySequence(Qt::ALT | Qt::Key_F4));
    MainMenu1->addMenu(Archivo1);

    Edicin1 = named<QMenu>("Edicin1", QStringLiteral("&Edición"), MainMenu1);
    Cortar1 = menuAction(
        Edicin1, "Cortar1", QStringLiteral("Cortar"), QKeySequence(Qt::CTRL | Qt::Key_X));
    Copiar1 = menuAction(
        Edicin1, "Copiar1", QStringLiteral("Copiar"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Pegar1 = menuAction(
        Edicin1, "Pegar1", QStringLiteral("Pegar"), QKeySequence(Qt::CTRL | Qt::Key_V));
    Eliminar1 = menuAction(
        Edicin1, "Eliminar1", QStringLiteral("Eliminar"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    MainMenu1->addMenu(Edicin1);

    Idioma1 = named<QMenu>("Idioma1", QStringLiteral("Idioma"), MainMenu1);
    castellano1 = menuAction(Idioma1, "castellano1", QStringLiteral("Castellano"));
    English1 = menuAction(Idioma1, "English1", QStringLiteral("English"));
    castellano1->setCheckable(true);
    English1->setCheckable(true);
    MainMenu1->addMenu(Idioma1);

    Ayuda1 = named<QMenu>("Ayuda1", QStringLiteral("&Ayuda"), MainMenu1);
    AyudadeTallivero1 = menuAction(Ayuda1, "AyudadeTallivero1",
        QStringLiteral("Ayuda de Tallivero"), QKeySequence(Qt::Key_F1));
    WebSite1 = menuAction(Ayuda1, "WebSite1", QStringLiteral("Web Site"));
    AcercadeTallivero1 = menuAction(
        Ayuda1, "AcercadeTallivero1", QStringLiteral("Acerca de Tallivero Brantovix®"));
    MainMenu1->addMenu(Ayuda1);

    // Window-wide shortcuts must work while a child widget has focus.
    for (QAction* action : { Nuevo1, Guardar1, Imprimir1, Salir1, Cortar1, Copiar1, Pegar1,
             Eliminar1, AyudadeTallivero1 })
        addAction(action);
}

void TFTallivero::createActions()
{
    ActionList1 = named<QActionGroup>("ActionList1", this);
    ActionList1->setExclusive(false);
    auto action = [this](const char* name, const QKeySequence& shortcut) {
        QAction* a = named<QAction>(name, this);
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        ActionList1->addAction(a);
        addAction(a);
        return a;
    };
    Image_Left = action("Image_Left", QKeySequence(Qt::CTRL | Qt::Key_Left));
    Image_Right = action("Image_Right", QKeySequence(Qt::CTRL | Qt::Key_Right));
    Image_Up = action("Image_Up", QKeySequence(Qt::CTRL | Qt::Key_Up));
    Image_Down = action("Image_Down", QKeySequence(Qt::CTRL | Qt::Key_Down));
    Eliminar_imagen = action("Eliminar_imagen", {});
    Eliminar_etiqueta = action("Eliminar_etiqueta", {});

    LabelPopupMenu = named<QMenu>("LabelPopupMenu", this);
    LabelCopy = menuAction(LabelPopupMenu, "LabelCopy", QStringLiteral("Copiar Etiqueta"));
    LabelEliminar
        = menuAction(LabelPopupMenu, "LabelEliminar", QStringLiteral("Eliminar Etiqueta"));
    PanelPopupMenu = named<QMenu>("PanelPopupMenu", this);
    Pegar2 = menuAction(PanelPopupMenu, "Pegar2", QStringLiteral("Pegar Etiqueta"));
    EliminarImagendeFondo1
        = menuAction(PanelPopupMenu, "EliminarImagendeFondo1", QStringLiteral("Eliminar Imagen"));
    PopupMenu1 = named<QMenu>("PopupMenu1", this);
    Sequential1 = menuAction(PopupMenu1, "Sequential1", QStringLiteral("Secuencial"));
    Variabledata1 = menuAction(PopupMenu1, "Variabledata1", QStringLiteral("Texto variable"));
    EImagenMenuOption
        = menuAction(PopupMenu1, "EImagenMenuOption", QStringLiteral("Imagen variable"));
}

void TFTallivero::ajustaAPantalla()
{
    const QScreen* pantalla = screen();
    if (!pantalla)
        return;
    const QRect libre = pantalla->availableGeometry();
    // The frame the window manager adds is known some time after the window is first shown;
    // until then, room for a title bar and borders of the usual size. The window is fitted
    // again once its frame is known (showEvent).
    m_marcoVisto = marcoVentana();
    const QSize marco = frameToCountOn(m_marcoVisto);
    const QSize sitio = clientRoom(libre, marco);
    setMinimumSize(std::min(800, sitio.width()), std::min(680, sitio.height()));
    if (width() > sitio.width() || height() > sitio.height())
        resize(size().boundedTo(sitio));
    if (!isVisible() || isMaximized() || isFullScreen())
        return;
    // The whole frame on the screen.
    const QRect fuera(pos(), size() + marco);
    const QPoint sitioMarco = placeWithin(libre, fuera);
    if (sitioMarco != fuera.topLeft())
        move(sitioMarco);
}

void TFTallivero::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    ajustaAPantalla();
    if (QWindow* ventana = windowHandle()) {
        connect(ventana, &QWindow::screenChanged, this, &TFTallivero::ajustaAPantalla,
            Qt::UniqueConnection);
        // The window manager frames the window after it is shown, which moves the client area:
        // the window is fitted again to the frame it got.
        connect(ventana, &QWindow::xChanged, this, &TFTallivero::ajustaAMarcoNuevo,
            Qt::UniqueConnection);
        connect(ventana, &QWindow::yChanged, this, &TFTallivero::ajustaAMarcoNuevo,
            Qt::UniqueConnection);
    }
}

void TFTallivero::ajustaAMarcoNuevo()
{
    if (marcoVentana() != m_marcoVisto)
        ajustaAPantalla();
}

QSize TFTallivero::marcoVentana() const
{
    // The platform window's frame is the window manager's latest word; the widget's copy of it
    // may lag behind.
    if (const QWindow* ventana = windowHandle()) {
        const QMargins m = ventana->frameMargins();
        return { m.left() + m.right(), m.top() + m.bottom() };
    }
    return frameGeometry().size() - size();
}

void TFTallivero::createLeftPanel()
{
    Panel1 = named<QFrame>("Panel1", this);
    Panel1->setFixedWidth(233);
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(2, 2, 2, 2);
    Panel3 = named<QFrame>("Panel3", Panel1);
    Panel3->setFixedHeight(4);
    left->addWidget(Panel3);
    PageControl1 = named<QTabWidget>("PageControl1", Panel1);
    // The three tabs share the panel's width: a long caption is shortened, never scrolled away.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideRight);
    left->addWidget(PageControl1, 1);
    // The pages go in empty: the first page a tab widget takes is shown at once, and a page shown
    // with its layout has the layout activated then, hidden window or not, before the window is
    // shown and lays the page out again.
    TabSheet1 = named<QWidget>("TabSheet1", PageControl1);
    TabSheet2 = named<QWidget>("TabSheet2", PageControl1);
    TabSheet3 = named<QWidget>("TabSheet3", PageControl1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Impresora"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Imagen"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Etiquetas"));

    // Printer page.
    auto* printerPage = new QVBoxLayout(TabSheet1);
    GroupBox1 = named<QGroupBox>("GroupBox1", QStringLiteral("Impresión"), TabSheet1);
    auto* g1 = new QVBoxLayout(GroupBox1);
    BtnConfigurarImpresora = named<QPushButton>(
        "BtnConfigurarImpresora", QStringLiteral("Configurar Impresión"), GroupBox1);
    LabelImpresora = named<QLabel>("LabelImpresora", QStringLiteral("Impresora"), GroupBox1);
    LabelImpresora->setWordWrap(true);
    Label20 = named<QLabel>("Label20", QStringLiteral("Formato"), GroupBox1);
    LabelPapel = named<QLabel>("LabelPapel", GroupBox1);
    Label21 = named<QLabel>("Label21", QStringLiteral("Dimensiones"), GroupBox1);
    LabelImprimible = named<QLabel>("LabelImprimible", GroupBox1);
    for (QWidget* w : std::initializer_list<QWidget*> { BtnConfigurarImpresora, LabelImpresora,
             Label20, LabelPapel, Label21, LabelImprimible })
        g1->addWidget(w);
    printerPage->addWidget(GroupBox1);
    BitBtn1 = named<QPushButton>("BitBtn1", QStringLiteral("Imprimir"), TabSheet1);
    printerPage->addWidget(BitBtn1);
    GroupBox5 = named<QGroupBox>("GroupBox5", TabSheet1);
    auto* g5 = new QVBoxLayout(GroupBox5);
    Label15 = named<QLabel>("Label15", QStringLiteral("Cantidad de Pliegos:"), GroupBox5);
    Edit10 = named<QLineEdit>("Edit10", GroupBox5);
    g5->addWidget(Label15);
    g5->addWidget(Edit10);
    printerPage->addWidget(GroupBox5);
    printerPage->addStretch(1);

    // Background image page, laid out when first shown.
    GroupBox2 = named<QGroupBox>("GroupBox2", QStringLiteral("Imagen (RGB)"), TabSheet2);
    auto* g2 = new QVBoxLayout(GroupBox2);
    BtnAbrirImagen
        = named<QPushButton>("BtnAbrirImagen", QStringLiteral("Imagen de Fondo"), GroupBox2);
    LblFile = named<QLabel>("LblFile", QStringLiteral("&Archivo"), GroupBox2);
    Label17 = named<QLabel>("Label17", QStringLiteral("[px]"), GroupBox2);
    SpeedButton4 = named<QToolButton>("SpeedButton4", GroupBox2);
    SpeedButton4->setText(QStringLiteral("Márgenes"));
    IncluirImagen
        = named<QCheckBox>("IncluirImagen", QStringLiteral("Imprimir Imagen de Fondo"), GroupBox2);
    IncluirImagen->setChecked(true);
    Button1 = named<CrossPushButton>("Button1", GroupBox2);
    Label4 = named<QLabel>("Label4", QStringLiteral("Eliminar"), GroupBox2);
    for (QWidget* w : std::initializer_list<QWidget*> {
             BtnAbrirImagen, LblFile, Label17, SpeedButton4, IncluirImagen, Label4, Button1 })
        g2->addWidget(w);
    new PaginaDiferida(TabSheet2, [grupo = GroupBox2](QWidget* page) {
        auto* imagePage = new QVBoxLayout(page);
        imagePage->addWidget(grupo);
        imagePage->addStretch(1);
    });

    // Labels page, laid out when first shown.
    GroupBox3 = named<QGroupBox>("GroupBox3", TabSheet3);
    auto* g3 = new QHBoxLayout(GroupBox3);
    Etiqueta = named<QPushButton>("Etiqueta", QStringLiteral("Nueva Etiqueta"), GroupBox3);
    BCancelar = named<QPushButton>("BCancelar", QStringLiteral("Cancelar"), GroupBox3);
    BCancelar->hide();
    g3->addWidget(Etiqueta);
    g3->addWidget(BCancelar);

    GroupBox4 = named<QGroupBox>("GroupBox4", QStringLiteral("Propiedades"), TabSheet3);
    auto* grid = new QGridLayout(GroupBox4);
    grid->setVerticalSpacing(1);
    Label9 = named<QLabel>("Label9", QStringLiteral("X [mm]"), GroupBox4);
    Label10 = named<QLabel>("Label10", QStringLiteral("Y [mm]"), GroupBox4);
    Label6 = named<QLabel>("Label6", QStringLiteral("Texto Anterior"), GroupBox4);
    Label7 = named<QLabel>("Label7", QStringLiteral("Texto Siguiente"), GroupBox4);
    Label5 = named<QLabel>("Label5", QStringLiteral("Inclinación"), GroupBox4);
    Label3 = named<QLabel>("Label3", QStringLiteral("Fuente"), GroupBox4);
    Label16 = named<QLabel>("Label16", QStringLiteral("Color Personaliz."), GroupBox4);
    Label19 = named<QLabel>("Label19", QStringLiteral("Alineada a"), GroupBox4);
    Label18 = named<QLabel>("Label18", QStringLiteral("Eliminar"), GroupBox4);
    Edit1 = editRow(grid, 0, 0, Label9, "Edit1", GroupBox4);
    Edit2 = editRow(grid, 0, 1, Label10, "Edit2", GroupBox4);
    Edit7 = editRow(grid, 1, 0, Label6, "Edit7", GroupBox4);
    Edit8 = editRow(grid, 1, 1, Label7, "Edit8", GroupBox4);
    Edit11 = editRow(grid, 2, 0, Label5, "Edit11", GroupBox4);
    auto* fontRow = new QHBoxLayout;
    BitBtn11 = named<QPushButton>("BitBtn11", QStringLiteral("A"), GroupBox4);
    BitBtn6 = named<QPushButton>("BitBtn6", QStringLiteral("..."), GroupBox4);
    Panel4 = named<QFrame>("Panel4", GroupBox4);
    Panel4->setFixedSize(20, 20);
    Panel4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel4->setAutoFillBackground(true);
    // Font and colour on rows of their own: side by side their captions overlap the buttons.
    BitBtn11->setFixedWidth(32);
    BitBtn6->setFixedWidth(32);
    fontRow->addWidget(Label3, 1);
    fontRow->addWidget(BitBtn11);
    grid->addLayout(fontRow, 6, 0, 1, 2);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Label16, 1);
    colourRow->addWidget(BitBtn6);
    colourRow->addWidget(Panel4);
    grid->addLayout(colourRow, 7, 0, 1, 2);
    auto* alignRow = new QHBoxLayout;
    AlignBtnLeft = named<QToolButton>("AlignBtnLeft", GroupBox4);
    AlignBtnCenter = named<QToolButton>("AlignBtnCenter", GroupBox4);
    AlignBtnRight = named<QToolButton>("AlignBtnRight", GroupBox4);
    // Drawn glyphs: the arrow characters are missing from many fonts and showed as empty boxes.
    AlignBtnLeft->setIcon(iconoAlineacion(0));
    AlignBtnCenter->setIcon(iconoAlineacion(1));
    AlignBtnRight->setIcon(iconoAlineacion(2));
    auto* alignGroup = new QButtonGroup(GroupBox4);
    alignGroup->setObjectName(QStringLiteral("AlignGroup"));
    int tag = 0;
    for (QToolButton* b : { AlignBtnLeft, AlignBtnCenter, AlignBtnRight }) {
        b->setCheckable(true);
        b->setProperty("Tag", tag);
        alignGroup->addButton(b, tag++);
    }
    AlignBtnLeft->setChecked(true);
    alignRow->addWidget(Label19);
    alignRow->addWidget(AlignBtnLeft);
    alignRow->addWidget(AlignBtnCenter);
    alignRow->addWidget(AlignBtnRight);
    grid->addLayout(alignRow, 8, 0, 1, 2);
    auto* deleteRow = new QHBoxLayout;
    Button2 = named<CrossPushButton>("Button2", GroupBox4);
    deleteRow->addWidget(Label18);
    deleteRow->addWidget(Button2);
    grid->addLayout(deleteRow, 9, 0, 1, 2);

    PageControl2 = named<QTabWidget>("PageControl2", GroupBox4);
    TabSheet4 = named<QWidget>("TabSheet4", PageControl2);
    TabSheet5 = named<QWidget>("TabSheet5", PageControl2);
    TabSheet6 = named<QWidget>("TabSheet6", PageControl2);
    PageControl2->addTab(TabSheet4, QStringLiteral("Secuencial"));
    PageControl2->addTab(TabSheet5, QStringLiteral("Texto variable"));
    PageControl2->addTab(TabSheet6, QStringLiteral("Imagen variable"));
    auto* seqGrid = new QGridLayout(TabSheet4);
    seqGrid->setVerticalSpacing(1);
    Label1 = named<QLabel>("Label1", QStringLiteral("Desde"), TabSheet4);
    Label2 = named<QLabel>("Label2", QStringLiteral("Hasta"), TabSheet4);
    Label14 = named<QLabel>("Label14", QStringLiteral("Incremento"), TabSheet4);
    Label12 = named<QLabel>("Label12", QStringLiteral("N° de dígitos"), TabSheet4);
    Label13 = named<QLabel>("Label13", QStringLiteral("Completar con"), TabSheet4);
    Label8 = named<QLabel>("Label8", QStringLiteral("Numeración"), TabSheet4);
    // The first and last numbers take rows across both columns: a number of ten digits and
    // more shows whole.
    Edit3 = named<QLineEdit>("Edit3", TabSheet4);
    Edit4 = named<QLineEdit>("Edit4", TabSheet4);
    seqGrid->addWidget(Label1, 0, 0, 1, 2);
    seqGrid->addWidget(Edit3, 1, 0, 1, 2);
    seqGrid->addWidget(Label2, 2, 0, 1, 2);
    seqGrid->addWidget(Edit4, 3, 0, 1, 2);
    Edit9 = editRow(seqGrid, 2, 0, Label14, "Edit9", TabSheet4);
    Edit5 = editRow(seqGrid, 2, 1, Label12, "Edit5", TabSheet4);
    Edit6 = editRow(seqGrid, 3, 0, Label13, "Edit6", TabSheet4);
    Edit6->setMaxLength(1);
    ComboLang = named<QComboBox>("ComboLang", TabSheet4);
    // The numeral system has a row of its own across both columns: its longest name shows whole.
    seqGrid->addWidget(Label8, 8, 0, 1, 2);
    seqGrid->addWidget(ComboLang, 9, 0, 1, 2);
    // Room the page gains when the window grows goes below the boxes: captions stay on them.
    seqGrid->setRowStretch(10, 1);

    auto* textList = new QVBoxLayout(TabSheet5);
    SpeedButton5 = named<QToolButton>("SpeedButton5", TabSheet5);
    SpeedButton5->setText(QStringLiteral("Editar"));
    ListBox1 = named<QListWidget>("ListBox1", TabSheet5);
    textList->addWidget(SpeedButton5);
    textList->addWidget(ListBox1);

    auto* imageList = new QVBoxLayout(TabSheet6);
    SpeedButton6 = named<QToolButton>("SpeedButton6", TabSheet6);
    SpeedButton6->setText(QStringLiteral("Editar"));
    ListBox2 = named<QListWidget>("ListBox2", TabSheet6);
    imageList->addWidget(SpeedButton6);
    imageList->addWidget(ListBox2);
    grid->addWidget(PageControl2, 10, 0, 1, 2);
    grid->setRowStretch(10, 1);

    new PaginaDiferida(TabSheet3, [botones = GroupBox3, propiedades = GroupBox4](QWidget* page) {
        auto* labelsPage = new QVBoxLayout(page);
        labelsPage->addWidget(botones);
        labelsPage->addWidget(propiedades, 1);
    });
}

void TFTallivero::createSheetArea()
{
    ScrollBox1 = named<QScrollArea>("ScrollBox1", this);
    ScrollBox1->setWidgetResizable(false);
    // A press on the sheet or a label leaves the keyboard focus where it is: a pending property
    // box is committed by the sheet's own left click, never by a focus change (a right click
    // opens the sheet's menu and commits nothing).
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollContent = named<QWidget>("ScrollContent");
    ReglaVert = named<QWidget>("ReglaVert", ScrollContent);
    ReglaVert->setGeometry(0, 15, 15, 100);
    ReglaHor = named<QWidget>("ReglaHor", ScrollContent);
    ReglaHor->setGeometry(15, 0, 100, 15);
    Panel2 = named<QWidget>("Panel2", ScrollContent);
    Panel2->setGeometry(15, 15, 785, 700);
    Panel2->setAutoFillBackground(true);
    QPalette sheet = Panel2->palette();
    sheet.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(sheet);
    Panel2->setAttribute(Qt::WA_OpaquePaintEvent, false);
    Image1 = named<FondoHoja>("Image1", Panel2);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop); // the sheet's picture from its corner
    Image1->setGeometry(0, 0, 0, 0);
    Shape1 = named<QFrame>("Shape1", Panel2);
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->setGeometry(0, 0, 785, 700);
    PProgress = named<QFrame>("PProgress", ScrollContent);
    PProgress->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PProgress->setAutoFillBackground(true);
    auto* progress = new QHBoxLayout(PProgress);
    PProgressCaption = named<QLabel>("PProgressCaption", QStringLiteral("Imprimiendo"), PProgress);
    PProgressBar = named<QProgressBar>("PProgressBar", PProgress);
    PProgressBar->setTextVisible(false);
    PProgressBar->setFixedWidth(140);
    SpeedButton3 = named<CrossToolButton>("SpeedButton3", PProgress);
    SpeedButton3->setToolTip(QStringLiteral("Cancelar"));
    progress->addWidget(PProgressCaption, 1);
    progress->addWidget(PProgressBar);
    progress->addWidget(SpeedButton3);
    PProgress->setGeometry(200, 200, 460, 40);
    PProgress->hide();
    ScrollContent->resize(Panel2->geometry().right() + 1, Panel2->geometry().bottom() + 1);
    ScrollBox1->setWidget(ScrollContent);
}
