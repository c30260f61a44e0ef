#pragma once

#include "labels/presupuesto_dibujo.h"
#include "platform/document_scale.h"
#include "platform/font_color_dialogs.h"
#include "platform/view_scale.h"
#include "project/documento.h"
#include "project/save_result.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

enum class Message;
class ContextoDocumento;
class MainWindowLabelHost;
class MyLabel;
class OchoPirulitos;
class Pirulito;
class QAction;
class QActionGroup;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QContextMenuEvent;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QPainter;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWheelEvent;
class QWidget;
struct ProjectReadResult;
struct TrabajoEnCola;

// Settings of one of the window's file dialogs.
struct FileDialogSettings {
    QString title;
    QString filter; // "desc|pat;pat|..."
    QString defaultExt;
    QString fileName;
};

// The main window: it shows its Documento (printer and paper, sheet size and count, background
// settings, paths, modified state; the labels as widgets that show its records, see documento())
// and edits it through the user's commands. There is one instance, reachable through FTallivero.
class TFTallivero : public QMainWindow
{
    Q_OBJECT
    // The tests' driver of the window (tests/testsupport/conductor_ventana.h) finds the widgets
    // a user acts on and the state a test waits for.
    friend class ConductorVentana;
    // The labels' host is the window's own part: it hands the labels the window's sheet, view,
    // resize handles and label menu.
    friend class MainWindowLabelHost;
    // A resize handle is the window's own part too: its presses, moves and releases are the
    // window's handle drag (PiruloMouseDown, PiruloMouseMove, PiruloMouseUp).
    friend class Pirulito;

public:
    // When the window asks for the default printer: as it is made (its printer caption, paper and
    // sheet are set when the constructor returns), or once it has first been painted, so that the
    // print service's client library and what it brings load after the first paint. A window of
    // the second kind fills in its caption when the service answers; until then every user input
    // to the application, a file opened from the command line or a drop, and completarArranque()
    // first make the lookup (waiting for it, with input held, as any printer lookup does).
    enum class Arranque { ImpresoraAlConstruir, ImpresoraTrasPintar };

    // arguments: the command line without the program path.
    explicit TFTallivero(const QStringList& arguments = {}, QWidget* parent = nullptr,
        Arranque arranque = Arranque::ImpresoraAlConstruir);
    ~TFTallivero() override;

    // Makes the default-printer lookup the window still owes (see Arranque); does nothing when it
    // owes none. On return the window is as one made with Arranque::ImpresoraAlConstruir.
    void completarArranque();

    // Shows the window's texts, and names an untitled project, in the language in use.
    void aplicarIdioma();

    // The project on show: every edit of the window has changed it through its interface (a
    // label's record, the paper, the sheet count, the background); the label widgets show its
    // records. Guardar1 is enabled while it is modified and the title names its file.
    Documento& documento() { return *m_documento; }
    const Documento& documento() const { return *m_documento; }

    // Saving and closing. The save operations report saved, cancelled or failed; a failure has
    // been shown to the user and leaves the project modified.
    SaveResult guardarProyecto();
    SaveResult guardarComo();
    // Asks to save changes, then empties the document. False when the user cancelled (or the
    // save failed): nothing changed then.
    bool cerrarProyecto();

    // Printer and paper.
    void configurarImpresora();

    // Opening projects, dropped files, menu commands (main_window_open.cpp).
    // The one way a project file is opened (File > Open, a drop and the command line all come
    // here): the file is read and checked (leerProyecto); only then is the current project closed,
    // once (asking to save), and the read project applied (aplicarProyecto). An empty path asks
    // for the file first. Reports its own failures: a file that cannot be opened leaves the
    // project on show untouched; a read error leaves what was read before it, untitled.
    void abrirProyecto(const QString& path);
    // Long work (a print run, a document conversion, an opening; see work() in
    // app/work_state.h) is on the stack: commands that would free what it uses are refused (New,
    // Open, drops) or wait until it is over (Close, closing the window).
    bool trabajoEnCurso() const;

    // Print command (main_window_print.cpp).
    // Prints sheets desde to hasta (1-based, inclusive), copias copies each, collated or not,
    // after the sheet count of Edit10 and the label checks. Reports its own failures; throws
    // Exception only for an error of the label checks, before anything is printed.
    void imprimirPliegos(int32_t desde, int32_t hasta, int32_t copias, bool intercalar);

private:
    // --- The window's inner steps and handlers: called by the window itself, its helpers
    // (nested classes, event filters) and its friends.
    // The document's scale, kDocumentScale whatever the screen (whole millimetres in, see
    // DocumentScale): label boxes and the sheet are in document pixels.
    long double pxToMmX(int32_t px) const { return scale().pxToMmX(px); }
    long double pxToMmY(int32_t px) const { return scale().pxToMmY(px); }
    int32_t mmToPxX(double mm) const { return scale().mmToPxX(mm); }
    int32_t mmToPxY(double mm) const { return scale().mmToPxY(mm); }
    static constexpr DocumentScale scale() { return kDocumentScale; }
    // The sheet in document pixels: the document's paper, mmToPxX(papermmx) x mmToPxY(papermmy),
    // as last laid out by dimensionarHoja, within 0 to QWIDGETSIZE_MAX a side; kHojaSinPapel until
    // a paper sizes it.
    QSize hojaPx() const { return m_hojaPx; }
    // Sizes the sheet panel to the paper (document pixels shown at vista) and keeps hojaPx.
    void dimensionarHoja();
    // Sets the background picture's box (document pixels, kept by the document) and places
    // Image1 at vista.
    void fijaCajaFondo(const QRect& caja);
    // The printable-area frame Shape1 at a box in document pixels (see vistaEnHoja); after the
    // panel is sized.
    void ubicarMarcoImprimible(const QRect& caja);
    // A position on the screen (global logical pixels) as document pixels of the sheet.
    QPoint documentoDesdeGlobal(const QPoint& globalPos) const;

    // Printer and paper.
    void leerPapelImpresora();
    void aplicarPapel(int32_t code, int32_t widthTenths, int32_t lengthTenths, int16_t orientation);
    // The missing-printer state: the printer caption in red; printing refuses while it is set.
    void setImpresoraFaltante(bool faltante);

    // Rulers.
    void dibujarReglas();

    // Language.
    void castellano1Click();
    void Idioma1Click();

    // Property panel and the commit of edits (main_window_properties.cpp).
    // Fills the panel from label's record (label must be labelSeleccionado) and lays it out for
    // its kind. Null does nothing.
    void mostrarPropiedades(MyLabel* label);
    // Writes the left and top edge of label's record, in whole millimetres (floored), into Edit1
    // and Edit2.
    void mostrarPosicion(MyLabel* label);
    // Before and after PageControl1 turns to another page (the change is never refused).
    void PageControl1Changing();
    // Commits the pending box: control is the edit box whose text is read (callers pass
    // editPendiente). Does nothing without a pending box, a selected label or an edit box. Never
    // sets the project modified; errors are shown under the caption "ActualizaLabel()".
    void ActualizaLabel(QObject* control);
    // Handlers of the property boxes (Edit1 to Edit9, Edit11) and the alignment buttons.
    // Edit1KeyPress returns true when the key was swallowed (Enter).
    bool Edit1KeyPress(QLineEdit* sender, QChar key);
    void Edit1Exit(QLineEdit* sender);
    void Edit1Enter(QObject* sender);
    void Edit1MouseDown(QObject* sender);
    // The text a property box shows for the value of that box in label's record (the panel is
    // filled from the document's record, not from what the widget shows).
    QString textoDeCaja(const QLineEdit* box, const MyLabel& label) const;
    QString textoDeCaja(const QLineEdit* box, const ProjectLabel& registro) const;
    // label's record in the document; what the widget holds for a label without one.
    ProjectLabel registroMostrado(const MyLabel& label) const;

    // Placing, selecting, dragging and nudging labels; the label clipboard and edit commands
    // (main_window_labels.cpp).
    void LabelClic(MyLabel* label, QMouseEvent* event);
    void LabelMouseDown(MyLabel* label, QMouseEvent* event);
    void LabelMouseUp(MyLabel* label, QMouseEvent* event);
    void LabelMouseMove(MyLabel* label, QMouseEvent* event);
    void LabelContextPopup(MyLabel* label, QContextMenuEvent* event);
    // Mouse on the sheet; positions are screen pixels (the event's global position): a left
    // click released on Panel2 or Image1, a press on the printable-area frame Shape1.
    void Image1Click(const QPoint& globalPos);
    void Shape1MouseDown(Qt::MouseButton button, const QPoint& globalPos);
    // Deletes labelSeleccionado and selects the last label left (hides the panel when none is).
    void Eliminar_etiquetaExecute();
    void Edit10KeyDown();
    void Edit10KeyPress();
    // Edit commands on ultimoControl: text of an edit box, or the label clipboard.
    void Copiar1Click();
    void Pegar1Click();
    void Cortar1Click();
    void Eliminar1Click();
    // The label menu's Copy Label: the label the menu was opened on (else the label last used)
    // becomes the clipboard label and the control last used.
    void copiarEtiquetaDelMenu();
    void Panel2ContextPopup(const QPoint& globalPos);

    // Resize handles, font and colour of a label (main_window_handles.cpp).
    // A handle drag: a press on a handle starts it; every move with the left button held resizes
    // the selected image label from that handle's side or corner (never below 14 pixels a side)
    // and sets the document modified; the release ends it. Positions come from the event.
    void PiruloMouseDown(QWidget* sender, QMouseEvent* event);
    void PiruloMouseMove(QWidget* sender, QMouseEvent* event);
    void PiruloMouseUp(QWidget* sender, QMouseEvent* event);

    // Background image (main_window_image.cpp).
    // Handler of timerAbrir for a dropped picture (imagenPorAbrir): loaded within the current
    // margins and fit mode; a failure leaves the background as it was.
    void abrirImagenPendiente();
    // After a project was read or the printer changed (callers check that archivoImagen is not
    // empty): loads archivoImagen, or else the file of the same name in the project's folder,
    // which then becomes archivoImagen. When neither exists: a message, the path in red in
    // LblFile, no background and archivoImagen emptied.
    void recargarImagenFondo();
    // Draws the document's imagenFondo into Image1, a picture of the whole sheet in screen pixels,
    // within the margins (whole millimetres on screen); Label17 := its size; sets imagenCargada and
    // the modified state. Without a picture Image1 is cleared and nothing else changes.
    void dibujarImagenFondo();
    // 1 when the dialog was accepted (margins and fit mode stored, document modified), 2 when it
    // was cancelled or there is no picture to place.
    int configurarPagina();

    // Print command (main_window_print.cpp).
    // The public imprimirPliegos over the run's copy of the labels (documento), for a run of
    // pliegos sheets (the count of Edit10, read once by the caller): the count goes into the
    // copy, and the label checks look at the copy.
    void imprimirPliegos(int32_t desde, int32_t hasta, int32_t copias, bool intercalar,
        uint32_t pliegos, ContextoDocumento& documento);
    // The checks before printing, on documento, the run's copy of label_vector (its labels in
    // list order): selects and shows the window's label of the first one that does not fit the
    // run. Returns a warning to ask about (empty: nothing found); throws Exception for an error.
    QString verificaLabels(const ContextoDocumento& documento);
    // While a print run is in progress (work() runs Printing), New, Open, Close, drops, closing
    // the window and deleting, adding or editing labels are refused (a close is done after the
    // run).
    void sigueTrabajo(const TrabajoEnCola& trabajo);

    // Variable-data lists (main_window_lists.cpp).
    // Opens the list editor on labelSeleccionado (the Edit buttons of both list pages and the
    // double-click of a list label, which passes that label; it has been selected by the press).
    // Failures are shown in a message box captioned "Error". The list commands here do nothing
    // while a print run or a document conversion is under way.
    void SpeedButton5Click(MyLabel* label = nullptr);
    // The list editor on labelSeleccionado (see cargaLista in vardata/carga_lista.h); a changed
    // list sets the project modified; throws.
    void cargaLista();
    // A double-click anywhere in ListBox1 or ListBox2: opens the list editor.
    void ListBox1DblClick(QListWidget* sender);
    void ListBox1MouseDown(QListWidget* sender);
    // Shows the current text item on labelSeleccionado; its list and run state stay as they are.
    void ListBox1Click();
    // Loads the current image item into labelSeleccionado; a failure is reported, the label shows
    // the blank placeholder and the item is recorded in datosFallidos (drawn red from then on). A
    // cancelled document conversion leaves the label as it was.
    void ListBox2Click();
    // Draws row index of ListBox2 into rect: red when it is among datosFallidos, highlight text
    // when selected; nothing at all while running work is told to stop.
    void ListBox2DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    // Whether index is among labelSeleccionado's datosFallidos.
    bool esImagenFallida(int32_t index) const;
    bool filtraEventoLista(QObject* watched, QEvent* event);

    // --- The window's state and widgets: private; its tests reach them through ConductorVentana.
    // How the sheet is shown: document pixels to logical pixels of the screen at its real size
    // (96 per inch when the screen's size is unknown). Taken from the screen with the scale.
    ViewScale vista;
    bool impresoraFaltante = false;
    // While a project is opened, the message of a default printer's lookup that found the print
    // service silent is kept here rather than shown: the opening says it once.
    bool retenerAvisoImpresora = false;
    QString avisoImpresoraRetenido;
    bool clicEnHoja = false; // a left press on the sheet waits for its release (a click)
    bool arrastrandoPirulito = false; // a handle is being dragged
    // Milliseconds at least between two updates of the progress caption during a run, and
    // between two rounds of event handling (the cancel button among them); 0 updates and
    // handles events before every page.
    int intervaloProgresoMs = 50;
    // A job the print service took and has not finished is followed after the run: asked about
    // at this pace, and the user told when the service aborts, cancels or holds it.
    std::chrono::milliseconds intervaloSeguimiento = std::chrono::seconds(3);

    // --- Editing and view state (the project itself is in documento()) ------------------------
    int32_t desktopHorzRes = 0;
    // A label drag, in document pixels: the label's new corner before it is kept on the sheet,
    // and the cursor's offset from the corner at the press (the cursor's screen position taken
    // through the view, vista.toDocument).
    int32_t arrastreX = 0, arrastreY = 0;
    int32_t agarreX = 0, agarreY = 0;
    QImage bmpReglaHor;
    QImage bmpReglaVert;
    // The room the document's background picture and Image1's picture take in the drawing
    // budget (taken whatever is left: the background prints from the document's picture); given
    // back when they go.
    CargoDibujo cargoFondo;
    bool imagenCargada = false;
    bool colocandoLabel = false;
    QList<MyLabel*> label_vector; // labels of the sheet, in creation order (= file order)
    QPointer<MyLabel> labelSeleccionado;
    // The label clipboard: a parentless copy that is never shown, or none.
    std::unique_ptr<MyLabel> labelCopiado;
    QPointer<QLineEdit> editPendiente;
    QPointer<QObject> ultimoControl;
    QPointer<MyLabel> etiquetaDelMenu; // the label whose context menu was last opened
    QString archivoPorAbrir;
    QString imagenPorAbrir;
    std::unique_ptr<OchoPirulitos> pirulitos;
    int tagPirulo = 0; // number (10 to 17) of the resize handle being dragged

    // --- Components
    // -------------------------------------------------------------------------------
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Archivo1 = nullptr;
    QAction *Nuevo1 = nullptr, *Abrir1 = nullptr, *Guardar1 = nullptr, *Guardarcomo1 = nullptr,
            *Cerrar1 = nullptr, *Imprimir1 = nullptr, *Salir1 = nullptr;
    QMenu* Edicin1 = nullptr;
    QAction *Cortar1 = nullptr, *Copiar1 = nullptr, *Pegar1 = nullptr, *Eliminar1 = nullptr;
    QMenu* Idioma1 = nullptr;
    QAction *castellano1 = nullptr, *English1 = nullptr;
    QMenu* Ayuda1 = nullptr;
    QAction *AyudadeTallivero1 = nullptr, *WebSite1 = nullptr, *AcercadeTallivero1 = nullptr;

    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* BtnConfigurarImpresora = nullptr;
    QLabel *LabelImpresora = nullptr, *Label20 = nullptr, *LabelPapel = nullptr, *Label21 = nullptr,
           *LabelImprimible = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* BtnAbrirImagen = nullptr;
    QLabel *LblFile = nullptr, *Label17 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QCheckBox* IncluirImagen = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* Etiqueta = nullptr;
    QPushButton* BCancelar = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr,
              *Edit11 = nullptr;
    QLabel *Label9 = nullptr, *Label10 = nullptr, *Label6 = nullptr, *Label7 = nullptr,
           *Label5 = nullptr, *Label3 = nullptr, *Label16 = nullptr, *Label19 = nullptr,
           *Label18 = nullptr;
    QPushButton *BitBtn11 = nullptr, *BitBtn6 = nullptr;
    QFrame* Panel4 = nullptr;
    QToolButton *AlignBtnLeft = nullptr, *AlignBtnCenter = nullptr, *AlignBtnRight = nullptr;
    QPushButton* Button2 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget *TabSheet4 = nullptr, *TabSheet5 = nullptr, *TabSheet6 = nullptr;
    QLineEdit *Edit3 = nullptr, *Edit4 = nullptr, *Edit9 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label14 = nullptr, *Label12 = nullptr,
           *Label13 = nullptr, *Label8 = nullptr;
    QComboBox* ComboLang = nullptr;
    QToolButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr;
    QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;

    QScrollArea* ScrollBox1 = nullptr;
    QWidget *ReglaVert = nullptr, *ReglaHor = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* PProgress = nullptr;
    QLabel* PProgressCaption = nullptr;
    // Beside the caption: a print run's pages done, or a busy bar for work of unknown length.
    QProgressBar* PProgressBar = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    QAction *Image_Left = nullptr, *Image_Right = nullptr, *Image_Up = nullptr,
            *Image_Down = nullptr, *Eliminar_imagen = nullptr, *Eliminar_etiqueta = nullptr;
    QMenu* LabelPopupMenu = nullptr;
    QAction *LabelCopy = nullptr, *LabelEliminar = nullptr;
    QMenu* PanelPopupMenu = nullptr;
    QAction *Pegar2 = nullptr, *EliminarImagendeFondo1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *Sequential1 = nullptr, *Variabledata1 = nullptr, *EImagenMenuOption = nullptr;
    QTimer* TimerReglas = nullptr;

    // The window's own helpers, defined beside the commands that use them (main_window_*.cpp):
    // the image loader's host, the event filters of the sheet, of the property boxes and of the
    // variable-data lists, the image list's row painter, and what a print run holds on the window
    // (its progress, busy cursor, disabled commands).
    class VentanaCargaImagen;
    class FiltroEdicionEtiquetas;
    class PropertyBoxFilter;
    class ContextoVentana;
    class CursorOcupado;
    class GuardiaImpresion;
    class PanelProgreso;
    class ListaImagenesDelegate;
    class FiltroListas;
    // Language: form's texts in Spanish or English, the selected label's choices kept, the
    // choice saved.
    static void cambiarIdioma(TFTallivero& form, bool spanish);
    // The selected label when the labels page is shown (a nudge acts on nothing else), or null.
    static MyLabel* etiquetaParaMover(const TFTallivero& form);
    // What a property box that takes digits only takes, and the balloon under it saying so.
    static Message queAdmite(const TFTallivero& form, const QLineEdit* box);
    static void avisaSoloNumeros(const TFTallivero& form, QLineEdit* box);

    // Document life.
    void nuevoProyecto();
    void programarApertura(const QString& path);

    void AcercadeTallivero1Click();

    // Saving and closing. The save operations report saved, cancelled or failed; a failure has
    // been shown to the user and leaves the project modified.
    // 6 saved, 7 not saved (or nothing to save), 2 cancelled or failed: stop.
    int confirmarGuardar();

    // Printer and paper.
    // The printer button: configurarImpresora, with what escapes it shown as a printer error.
    void BtnConfigurarImpresoraClick();
    void encuadrarLabels();

    // Rulers.
    void dibujarReglaHorizontal();
    void TimerReglasTimer();
    bool FormMouseWheel(QWheelEvent* event);

    // Language.
    void English1Click();

    // Property panel and the commit of edits (main_window_properties.cpp).
    void connectPropertyPanel();
    // Lays the panel out for an image label (kind 2) or for the text kinds (any other value).
    void configurarPanel(int32_t kind);
    // Shows only the variable-text (kind 1) or only the variable-image (kind 2) page.
    void mostrarTabDatos();
    void mostrarTabImagenes();
    void PageControl1Change();
    // The user chose a numeral system in ComboLang.
    void ComboLangChange();
    void Edit6Change();
    void AlignBtnLeftClick(QObject* sender);
    // Writes text, as the box pending reads it, into a label's record: the value, the text it
    // shows and its box; false when the value is refused. Throws what the label's formatting
    // throws. The caller stores the record only when it returns true.
    bool aplicaCaja(QLineEdit* pending, const QString& text, ProjectLabel& registro);
    // Text 85, and detail on the next line unless empty, under the caption "ActualizaLabel()".
    void mostrarErrorActualiza(const QString& detail);

    // Placing, selecting, dragging and nudging labels; the label clipboard and edit commands
    // (main_window_labels.cpp).
    void connectLabelCommands();
    // Placing mode: the kind menu, its three kinds (0 number, 1 text, 2 image) and leaving it.
    void EtiquetaClick();
    void Sequential1Click();
    void Variabledata1Click();
    void EImagenMenuOptionClick();
    void BCancelarClick();
    // A new label of kind tipoNuevoLabel with its top-left corner at globalPos, selected,
    // appended to label_vector; the project is modified. Placing mode is left to the caller.
    void colocarLabel(const QPoint& globalPos);
    // The sheet count typed in Edit10 reaches n_pliegos, every label and labelCopiado.
    void Edit10Change();
    // Ctrl+arrows: labelSeleccionado one pixel, inside the sheet as shown, on the labels page.
    void Image_LeftExecute();
    void Image_RightExecute();
    void Image_UpExecute();
    void Image_DownExecute();
    // Puts labelCopiado on the sheet 10 px right of and below where it was taken, selects it and
    // keeps a fresh copy of it on the clipboard.
    void pegarLabel();
    // A new record made from label (the tests' driver puts labels it built this way), which
    // becomes its widget; false when label is null, on the sheet already, or not taken (the
    // caller keeps it then).
    bool agregarLabel(MyLabel* label);
    int32_t tipoNuevoLabel = 0; // kind of the label the next placing click creates

    // Resize handles, font and colour of a label (main_window_handles.cpp).
    void connectHandlesAndFont();
    // Font and colour of the selected label through the font dialog (BitBtn11) and the colour
    // dialog (BitBtn6 and the swatch Panel4); nothing without a selected label.
    void BitBtn11Click();
    void BitBtn6Click(QObject* sender = nullptr);
    // Where the last step of a handle drag ended: the cursor's screen position taken through the
    // view, in document pixels.
    QPoint inicioPirulito;
    FontDialogState FontDialog1;
    ColorDialogState ColorDialog1;

    // Opening projects, dropped files, menu commands (main_window_open.cpp).
    void connectOpening();
    // Runs handler once, about 10 ms from now, from the event loop. The caller has stored the
    // path in archivoPorAbrir or imagenPorAbrir. A scheduling that has not run yet is cancelled:
    // only the latest one runs.
    void programarApertura(void (TFTallivero::*handler)());
    // Timer handlers: open archivoPorAbrir as the project / imagenPorAbrir as the background
    // image (abrirImagenPendiente). While long work runs they wait until it is over.
    void abrirPendiente();
    void abrirImagenSoltada();
    // Shows the project leerProyecto read from the file at path, in place of the one just closed:
    // the document takes it (Documento::aplica: path as its file, every value the file gave over
    // the empty project, its labels on their first sheet), which makes a hidden label widget per
    // record (etiquetasDelDocumento); the window shows the values the file gave, then
    // mostrarProyectoLeido. A read error, or a label the document could not show, is reported and
    // leaves what was read, untitled, its labels hidden.
    void aplicarProyecto(const QString& path, const ProjectReadResult& leido);
    // Shows a read project: paper into the printer, sheet, rulers, paper caption, printable area,
    // the first label selected, background image, first pictures of image labels, every label
    // visible, not modified.
    void mostrarProyectoLeido();
    // First picture (or the blank placeholder) of each image label; load failures are silent.
    void cargarImagenesLabels(const QList<MyLabel*>& labels);
    // Menu commands, the progress panel's cancel button and the window's close question.
    void Archivo1Click();
    void Nuevo1Click();
    void Abrir1Click();
    void Guardar1Click();
    void Guardarcomo1Click();
    void Cerrar1Click();
    void Salir1Click();
    void AyudadeTallivero1Click();
    void WebSite1Click();
    void IncluirImagenClick(bool imprimir);
    void SpeedButton3Click();
    // False when the user keeps the window open (Cancel at the save question, or a cancelled or
    // failed save).
    bool FormCloseQuery();
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    int comandoDiferido = 0; // 0 none, 1 close the project, 2 close the window
    QTimer* timerDiferido = nullptr;
    void ejecutarDiferido();
    void actualizarComandosArchivo();

    // Background image (main_window_image.cpp).
    void connectImages();
    // BtnAbrirImagen: asks for a picture and makes it the background with margins 0 and the
    // page-width fit. A picture that cannot be loaded is reported and the
    // background shown before stays as it was.
    void BtnAbrirImagenClick();
    void abrirImagenFondo();
    // Loads path and, on success only, makes it the document's imagenFondo, draws it and sets
    // archivoImagen := path. A failure is shown in a message (text 87 and the reason) and returns
    // false with the document unchanged; a cancelled conversion returns false silently.
    bool cargarImagenFondo(const QString& path);
    // Eliminar_imagen: no background any more; margins and fit mode stay.
    void Eliminar_imagenExecute();
    // SpeedButton4: the margins dialog; on OK the margins are stored and the sheet redrawn.
    void SpeedButton4Click();
    // A command that replaces or drops the background picture must wait: a conversion or a print
    // run is on.
    bool imagenOcupada() const;
    void mostrarNombreImagen(const QString& path, bool faltante);
    // What LblFile shows while no background is loaded: text 0 without its accelerator mark.
    QString textoSinImagen() const;

    // Print command (main_window_print.cpp).
    void connectPrinting();
    // File > Print and the Print button: refuses while the printer is missing, asks for the run
    // in the print dialog, prints, and puts number and text labels back on their first sheet.
    void Imprimir1Click();

    // Variable-data lists (main_window_lists.cpp).
    void connectLists();
    // The hint of sender := the text of the item at pos (viewport coordinates) when it is 36 UTF-16
    // units or longer; otherwise empty.
    void ListBox1MouseMove(QListWidget* sender, const QPoint& pos);

    // --- Editing and view state -----------------------------------------------------------------
    int32_t horzSize = 0;
    QTimer* timerAbrir = nullptr;
    // The sheet shown while no paper has sized it (no printer installed), in document pixels.
    static constexpr QSize kHojaSinPapel { 785, 700 };
    // Until a paper sizes the sheet: the panel and the printable-area frame show kHojaSinPapel
    // at vista (taken again from the screen on every new project); the rulers are not redrawn.
    void mostrarHojaSinPapel();
    // A box on the sheet, in document pixels, as the sheet panel shows it: vista.toView, with an
    // edge on the sheet's right or bottom edge on the panel's. The panel holds the paper's whole
    // millimetres (ViewScale::sheetLength), which can be a pixel off the view of the sheet's
    // document pixels; a frame round the whole sheet covers the panel exactly.
    QRect vistaEnHoja(const QRect& caja) const;
    QSize m_hojaPx = kHojaSinPapel;
    bool m_hojaConPapel = false; // a paper has sized the sheet (dimensionarHoja)
    // The project on show (see documento()); the window's views listen to it.
    std::unique_ptr<Documento> m_documento;
    // The index of label's record among the document's labels: its place in label_vector, null
    // entries not counted; -1 when it has none (a label not on the sheet, or null).
    qsizetype indiceEnDocumento(const MyLabel* label) const;
    // What label holds now as its record: settings, box as shown, font, run state.
    static ProjectLabel registroDe(const MyLabel& label);
    // An edit of label: cambio is made on a copy of the label's record in the document, which
    // takes it and says what changed; the widget then shows the record (etiquetaDelDocumento).
    // Nothing for a label without a record. The property panel is not filled again from the
    // record meanwhile: its boxes hold what the user typed. True when the record changed.
    bool editaEtiqueta(const MyLabel* label, const std::function<void(ProjectLabel&)>& cambio);
    // An edit of an image label's record that comes with a picture for its widget (the list
    // editor's OK, a list item clicked): the widget takes imagen (the decoded picture is the
    // view's; the record says whether it shows it), then the document takes the edit and the
    // widget shows the record; when the record stays as it was the widget draws imagen now.
    void editaImagen(MyLabel* label, std::optional<QImage> imagen,
        const std::function<void(ProjectLabel&)>& cambio);
    // The same edit made on every label's record (the sheet count, the paper).
    void editaEtiquetas(const std::function<void(ProjectLabel&)>& cambio);
    bool m_editando = false; // an edit of the window's own is reaching the document
    // label's record takes what its widget holds: for what a test set on a widget (the tests'
    // driver).
    void guardaEtiqueta(const MyLabel* label);
    // The label widget of record indice (null entries of label_vector not counted), or null.
    MyLabel* etiquetaEn(qsizetype indice) const;
    // The widgets follow the document's records: a record changed, added or taken out other
    // than by the window's own edit (whose widget already shows it) is shown, made or deleted
    // here, and the labels replaced as a whole (an opening, a close) replace every widget. A
    // number or text label shows its record's text in its record's box (the document works both
    // out); nothing here writes to the document.
    void etiquetasDelDocumento();
    void etiquetaDelDocumento(qsizetype indice);
    void etiquetaAgregadaAlDocumento(qsizetype indice);
    void etiquetaQuitadaDelDocumento(qsizetype indice);
    // A widget for registro appended to label_vector and showing it; while m_abriendo it is
    // hidden and an image label is not drawn (the opening shows them). A widget made ready for
    // the record (m_vistaPreparada: a pasted label keeps the picture of the label copied) is
    // taken instead of a new one.
    MyLabel* hazEtiqueta(const ProjectLabel& registro);
    QPointer<MyLabel> m_vistaPreparada;
    // label shows registro: only moved when nothing else differs, else shown anew.
    static void sigueRegistro(MyLabel& label, const ProjectLabel& registro);
    bool m_abriendo = false; // a project's labels are being made for an opening
    // label shows registro: its settings and state (its selection look kept), font, box, drawn
    // (an image label only with dibuja).
    static void muestraRegistro(MyLabel& label, const ProjectLabel& registro, bool dibuja = true);
    ViewScale m_vistaReglas; // the view the ruler bitmaps were drawn at

    QWidget* ScrollContent = nullptr; // holds the rulers, the sheet and the progress panel

    FileDialogSettings OpenDialog1, SaveDialog1, OpenPictureDialog1;

    QActionGroup* ActionList1 = nullptr;

    void createComponents();
    void createMenus();
    void createLeftPanel();
    void createSheetArea();
    // The window's least size, and its size and place when they go beyond it, follow the room
    // the screen it is on leaves (its available geometry less the window's frame).
    void ajustaAPantalla();
    // ajustaAPantalla when the frame around the window is not the one it was last fitted to.
    void ajustaAMarcoNuevo();
    QSize marcoVentana() const; // the frame's width and height beyond the window's own
    QSize m_marcoVisto; // the frame around the window when it was last fitted; empty when none
    void createActions();
    void connectComponents();
    void ajustarAreaHoja();
    void impresoraPredeterminada();
    // message (seconds as %1, printer as %2 when given) for the print service's answer that
    // did not come within the printers' time-out.
    QString textoSinRespuesta(Message mensaje, const QString& impresora = {}) const;
    void mostrarImpresora(const QString& name);
    void mostrarErrorGuardado(const SaveResult& result);
    void salirModoColocar();

    std::unique_ptr<MainWindowLabelHost> m_labelHost;
    // Event filters (and the image loader's host) that call into the window: children of the
    // window, freed first by its destructor.
    QList<QPointer<QObject>> m_ayudantes;
    // The default-printer lookup is owed (Arranque::ImpresoraTrasPintar, not made yet).
    bool impresoraPorBuscar = false;
    QPointer<QObject> puertaArranque; // while owed, the filter that makes the lookup
    bool pintaRegla(QObject* watched, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void tomarMetricasPantalla();
    void actualizarTitulo();
};

// The one main window, while it exists.
extern TFTallivero* FTallivero;
