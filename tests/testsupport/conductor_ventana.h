#pragma once

#include "editor/main_window.h"
#include "editor/ocho_pirulitos.h"
#include "platform/file_dialogs.h"
#include "platform/message_service.h"
#include "project/save_result.h"
#include "sheet/label_drawing.h"
#include "sheet/mylabel.h"
#include "ui/tfprint.h"

#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

// Drives the main window as a user does, for the tests of the window: the commands go through
// its menus, and the mouse and keys through its handle (the window is shown on the test's
// screen). The project itself is read from documento(), not from the window's fields.
class ConductorVentana
{
public:
    ConductorVentana(TFTallivero& ventana, TestPlatform& plataforma)
        : m_ventana(ventana)
        , m_plataforma(&plataforma)
    {
    }
    // A driver for a program that installed its own platform services (the benchmark, the help's
    // pictures): the steps that answer the platform's dialogs (abre) are not available.
    explicit ConductorVentana(TFTallivero& ventana)
        : m_ventana(ventana)
    {
    }

    TFTallivero& ventana() { return m_ventana; }
    const Documento& documento() const { return m_ventana.documento(); }
    // The project itself, for a test that sets its state (e.g. unmodified) before acting.
    Documento& documento() { return m_ventana.documento(); }

    // File > Open, the file chooser answering path; returns once the opening (deferred until the
    // menu has closed) is over: true when the project on show came from path, whole or in part.
    bool abre(const QString& path)
    {
        if (!m_plataforma)
            return false;
        QSignalSpy archivo(&m_ventana.documento(), &Documento::archivoCambiado);
        const qsizetype mensajes = m_plataforma->messages->calls.size();
        m_plataforma->dialogs->paths.append(path);
        m_ventana.Abrir1->trigger();
        const bool terminada = QTest::qWaitFor(
            [&] { return !archivo.isEmpty() || m_plataforma->messages->calls.size() > mensajes; },
            5000);
        return terminada && !archivo.isEmpty();
    }

    // Whether the window still owes the default-printer lookup (made with
    // Arranque::ImpresoraTrasPintar and not yet painted, nor given input).
    bool impresoraPendiente() const { return m_ventana.impresoraPorBuscar; }

    // Captions as the window shows them: the File menu's title, File > New, Help > Web site, the
    // X box's caption and the background picture's size.
    QString tituloMenuArchivo() const { return m_ventana.Archivo1->title(); }
    QString textoNuevo() const { return m_ventana.Nuevo1->text(); }
    QString textoSitioWeb() const { return m_ventana.WebSite1->text(); }
    QString rotuloIzquierda() const { return m_ventana.Label9->text(); }
    QString tamanoFondoMostrado() const { return m_ventana.Label17->text(); }
    // The left panel (printer, background and label pages), and the timer that redraws the rulers.
    QWidget* panelIzquierdo() const { return m_ventana.Panel1; }
    const QTimer* relojReglas() const { return m_ventana.TimerReglas; }
    // Language > Español and Language > English; whether each of the two is ticked.
    void eligeCastellano() { m_ventana.castellano1->trigger(); }
    void eligeIngles() { m_ventana.English1->trigger(); }
    bool castellanoMarcado() const { return m_ventana.castellano1->isChecked(); }
    bool inglesMarcado() const { return m_ventana.English1->isChecked(); }
    // The Language menu as it opens: it ticks the language in use.
    void abreMenuIdioma() { m_ventana.Idioma1Click(); }
    // The project file the command line or a drop gave, waiting to be opened (empty: none).
    QString aperturaProgramada() const { return m_ventana.archivoPorAbrir; }

    // The left panel's pages: 0 printer, 1 background, 2 labels; the labels page itself.
    QTabWidget* paginas() const { return m_ventana.PageControl1; }
    QWidget* paginaEtiquetas() const { return m_ventana.TabSheet3; }
    // The scrolled area that shows the sheet and its rulers; the sheet's own context menu.
    QScrollArea* areaHoja() const { return m_ventana.ScrollBox1; }
    QMenu* menuHoja() const { return m_ventana.PanelPopupMenu; }
    // The printer button of the printer panel (Print Setup), and the captions before the paper's
    // name and before the printable area's size.
    QPushButton* botonImpresora() const { return m_ventana.BtnConfigurarImpresora; }
    QString rotuloPapel() const { return m_ventana.Label20->text(); }
    QString rotuloImprimible() const { return m_ventana.Label21->text(); }
    // Whether the project's printer is missing (its caption red; printing refuses).
    bool impresoraFaltante() const { return m_ventana.impresoraFaltante; }
    // The printer goes missing (faltante) or is found again, as a printer lookup leaves it.
    void fijaImpresoraFaltante(bool faltante) { m_ventana.setImpresoraFaltante(faltante); }
    // The paper the print setup chose (code, width and length in tenths of a millimetre,
    // orientation 1 portrait or 2 landscape) reaches the printer, the document and the sheet.
    void aplicaPapel(int32_t codigo, int32_t ancho, int32_t largo, int16_t orientacion)
    {
        m_ventana.aplicarPapel(codigo, ancho, largo, orientacion);
    }
    // Writes texto into the printer caption or the background's file caption, as a mark the test
    // then watches being kept or replaced; nothing else changes.
    void marcaImpresoraMostrada(const QString& texto) { m_ventana.LabelImpresora->setText(texto); }
    void marcaArchivoFondoMostrado(const QString& texto) { m_ventana.LblFile->setText(texto); }
    // Whether the background picture is drawn on the sheet.
    bool fondoCargado() const { return m_ventana.imagenCargada; }

    // The selected label becomes etiqueta (null: none), with nothing else done: no panel filled,
    // no handles moved. For the states a test builds that no click leaves behind.
    void eligeEtiqueta(MyLabel* etiqueta) { m_ventana.labelSeleccionado = etiqueta; }
    // etiqueta selected and its properties on show on the labels page, as a click on it leaves
    // the panel, without the mouse: no drag, no page-change commit, the modified state untouched.
    void muestraEtiqueta(MyLabel* etiqueta)
    {
        eligeEtiqueta(etiqueta);
        {
            const QSignalBlocker bloqueo(m_ventana.PageControl1);
            m_ventana.PageControl1->setCurrentIndex(2);
        }
        m_ventana.mostrarPropiedades(etiqueta);
        m_ventana.GroupBox4->show();
    }
    // The property panel filled from etiqueta (the selected label; null does nothing) and laid
    // out for its kind, and only its position boxes written; nothing else is done.
    void rellenaPropiedades(MyLabel* etiqueta) { m_ventana.mostrarPropiedades(etiqueta); }
    void muestraPosicion(MyLabel* etiqueta) { m_ventana.mostrarPosicion(etiqueta); }
    // The text the property box caja shows for etiqueta's value of that box.
    QString textoDeCaja(const QLineEdit* caja, const MyLabel& etiqueta) const
    {
        return m_ventana.textoDeCaja(caja, etiqueta);
    }
    // The pending box's edit taken by the selected label, as leaving control (the box read) does.
    void confirmaCaja(QObject* control) { m_ventana.ActualizaLabel(control); }
    // What the left panel does before it turns to another page: the pending edit is taken.
    void dejaPagina() { m_ventana.PageControl1Changing(); }
    // Takes every label off the window and deletes it, the selection with them; the property
    // panel is left as it was (the state a page change must notice).
    void quitaEtiquetas()
    {
        const QList<MyLabel*> etiquetas = m_ventana.label_vector;
        m_ventana.label_vector.clear();
        m_ventana.labelSeleccionado = nullptr;
        m_ventana.m_documento->setEtiquetas({});
        qDeleteAll(etiquetas);
    }
    // What the test set on etiqueta's widget itself (its fields, its font) taken by the document
    // as an edit through the window would have it.
    void guardaEtiqueta(const MyLabel* etiqueta) { m_ventana.guardaEtiqueta(etiqueta); }
    // The property box whose edit the selected label has not taken yet (null when none is); a
    // box made the pending one, as typing into it does, without changing its text.
    QLineEdit* cajaPendiente() const { return m_ventana.editPendiente.data(); }
    void marcaPendiente(QLineEdit* caja) { m_ventana.editPendiente = caja; }
    // The Edit commands act on no control until one is used again.
    void olvidaControlEnUso() { m_ventana.ultimoControl = nullptr; }
    // The property panel (it holds the boxes), its pages by kind (0 number, 1 text list, 2 image
    // list), the numeral-system choice and the captions of the Previo and Siguiente boxes.
    QGroupBox* panelPropiedades() const { return m_ventana.GroupBox4; }
    QTabWidget* paginasPorTipo() const { return m_ventana.PageControl2; }
    QComboBox* numeracion() const { return m_ventana.ComboLang; }
    QString rotuloPrevio() const { return m_ventana.Label6->text(); }
    QString rotuloSiguiente() const { return m_ventana.Label7->text(); }
    // The panel's controls that only a number or text label shows: font, colour, alignment and
    // angle, with their captions.
    QList<QWidget*> controlesDeTexto() const
    {
        return { m_ventana.Label3, m_ventana.BitBtn11, m_ventana.Label16, m_ventana.BitBtn6,
            m_ventana.Panel4, m_ventana.Label19, m_ventana.AlignBtnLeft, m_ventana.AlignBtnCenter,
            m_ventana.AlignBtnRight, m_ventana.Label5, m_ventana.Edit11 };
    }
    // Ctrl+Left: the selected label one pixel to the left.
    QAction* accionEmpujaIzquierda() const { return m_ventana.Image_Left; }

    // File > Open, returning at once: the opening itself waits until the menu has closed.
    void pideAbrir() { m_ventana.Abrir1->trigger(); }
    // File > New, File > Close and File > Exit.
    void nuevo() { m_ventana.Nuevo1->trigger(); }
    void cierra() { m_ventana.Cerrar1->trigger(); }
    void sal() { m_ventana.Salir1->trigger(); }
    // Help > Contents and Help > Web site.
    void ayuda() { m_ventana.AyudadeTallivero1->trigger(); }
    void sitioWeb() { m_ventana.WebSite1->trigger(); }
    // File > Print, returning when the command does (the test answers the print dialog), and
    // the Print button of the printer panel.
    void pideImprimir() { m_ventana.Imprimir1->trigger(); }
    QPushButton* botonImprimir() const { return m_ventana.BitBtn1; }
    // Whether File > New, File > Open and File > Print are offered.
    bool puedeNuevo() const { return m_ventana.Nuevo1->isEnabled(); }
    bool puedeAbrir() const { return m_ventana.Abrir1->isEnabled(); }
    bool puedeImprimir() const { return m_ventana.Imprimir1->isEnabled(); }

    // Shows the window on the test's screen, so that it takes the mouse and the keys.
    bool muestra()
    {
        m_ventana.show();
        m_ventana.activateWindow();
        return QTest::qWaitForWindowExposed(&m_ventana) && QTest::qWaitForWindowActive(&m_ventana);
    }

    // A left click in the middle of widget, through the window's handle.
    void clic(QWidget* widget)
    {
        const QPoint centro = widget->mapTo(&m_ventana, widget->rect().center());
        QTest::mouseClick(m_ventana.windowHandle(), Qt::LeftButton, Qt::NoModifier, centro);
    }

    // Selects label as a click on it does.
    void selecciona(MyLabel* label) { clic(label); }

    // Types text into the property box caja in place of what it shows, and Enter.
    void fijaPropiedad(QLineEdit* caja, const QString& texto)
    {
        clic(caja);
        QTest::keyClick(m_ventana.windowHandle(), Qt::Key_End);
        QTest::keyClick(m_ventana.windowHandle(), Qt::Key_Home, Qt::ShiftModifier);
        for (const QChar c : texto)
            QTest::keyClick(m_ventana.windowHandle(), c.toLatin1());
        QTest::keyClick(m_ventana.windowHandle(), Qt::Key_Return);
    }

    // Label > kind (tipo: LabelNumero, LabelTexto or LabelImagen) as the label button's menu
    // offers it: the next click on the sheet places a label of that kind.
    void eligeTipo(int tipo)
    {
        QAction* opcion = tipo == LabelTexto ? m_ventana.Variabledata1
            : tipo == LabelImagen            ? m_ventana.EImagenMenuOption
                                             : m_ventana.Sequential1;
        opcion->trigger();
    }
    // The kind chosen, then a click on the sheet at enHoja (document pixels, a point on show):
    // returns the new label, selected, its properties on show.
    MyLabel* colocaEtiqueta(int tipo, const QPoint& enHoja)
    {
        eligeTipo(tipo);
        const QPoint enPanel = m_ventana.vista.toView(enHoja);
        QTest::mouseClick(m_ventana.windowHandle(), Qt::LeftButton, Qt::NoModifier,
            m_ventana.Panel2->mapTo(&m_ventana, enPanel));
        return m_ventana.labelSeleccionado.data();
    }

    // The Cancel button on show while a label waits to be placed.
    QPushButton* botonCancelarColocacion() const { return m_ventana.BCancelar; }
    // Whether the selected label's property boxes are on show.
    bool propiedadesVisibles() const { return !m_ventana.GroupBox4->isHidden(); }

    // The list the property panel shows for a label of kind tipo (texts or images).
    QListWidget* lista(int tipo) const
    {
        return tipo == LabelImagen ? m_ventana.ListBox2 : m_ventana.ListBox1;
    }
    // The Edit button beside that list, which opens the list editor.
    QToolButton* botonEditarLista(int tipo) const
    {
        return tipo == LabelImagen ? m_ventana.SpeedButton6 : m_ventana.SpeedButton5;
    }
    // The message the status bar shows.
    QString estado() const { return m_ventana.statusBar()->currentMessage(); }
    // Whether the progress bar of long work (a print run, a conversion) is on show, and its
    // Cancel button.
    bool progresoVisible() const { return !m_ventana.PProgress->isHidden(); }
    void cancelaTrabajo() { m_ventana.SpeedButton3->click(); }
    // The progress caption (the sheet being printed, during a run).
    QString textoProgreso() const { return m_ventana.PProgressCaption->text(); }
    // The bar beside the progress caption.
    QProgressBar* barraProgreso() const { return m_ventana.PProgressBar; }

    // Edit > Copy, Cut, Paste and Delete: on the label or the text box last used.
    void copia() { m_ventana.Copiar1->trigger(); }
    void corta() { m_ventana.Cortar1->trigger(); }
    void pega() { m_ventana.Pegar1->trigger(); }
    void elimina() { m_ventana.Eliminar1->trigger(); }
    // Delete label: the command its action, button and menu entry run, even while they are off.
    void eliminaEtiqueta() { m_ventana.Eliminar_etiquetaExecute(); }

    // The property boxes of the selected label. Previo and Siguiente are a text label's prefix
    // and suffix, and an image label's height and width (millimetres).
    enum class Caja {
        Izquierda,
        Arriba,
        Desde,
        Hasta,
        Incremento,
        Digitos,
        Relleno,
        Previo,
        Siguiente,
        Inclinacion
    };
    QLineEdit* caja(Caja caja) const
    {
        switch (caja) {
        case Caja::Izquierda:
            return m_ventana.Edit1;
        case Caja::Arriba:
            return m_ventana.Edit2;
        case Caja::Desde:
            return m_ventana.Edit3;
        case Caja::Hasta:
            return m_ventana.Edit4;
        case Caja::Incremento:
            return m_ventana.Edit9;
        case Caja::Digitos:
            return m_ventana.Edit5;
        case Caja::Relleno:
            return m_ventana.Edit6;
        case Caja::Previo:
            return m_ventana.Edit7;
        case Caja::Siguiente:
            return m_ventana.Edit8;
        case Caja::Inclinacion:
            return m_ventana.Edit11;
        }
        return nullptr;
    }

    // What the user sees of the project: the label widgets of the sheet in file order, the
    // selected one (null when none is), the sheet panel and the printer panel's captions.
    const QList<MyLabel*>& etiquetas() const { return m_ventana.label_vector; }
    MyLabel* seleccionada() const { return m_ventana.labelSeleccionado.data(); }
    QWidget* hoja() const { return m_ventana.Panel2; }
    // The sheet's size in document pixels, as the paper last laid it out.
    QSize hojaPx() const { return m_ventana.hojaPx(); }
    // The printable-area frame drawn on the sheet.
    QWidget* marcoImprimible() const { return m_ventana.Shape1; }
    QString impresoraMostrada() const { return m_ventana.LabelImpresora->text(); }
    QString ayudaImpresora() const { return m_ventana.LabelImpresora->toolTip(); }
    QString papelMostrado() const { return m_ventana.LabelPapel->text(); }
    QString imprimibleMostrado() const { return m_ventana.LabelImprimible->text(); }
    // The background picture's file name as the background panel shows it.
    QString archivoFondoMostrado() const { return m_ventana.LblFile->text(); }
    // Whether the box "print the background" is ticked; a click on it.
    bool fondoMarcado() const { return m_ventana.IncluirImagen->isChecked(); }
    void marcaFondo() { m_ventana.IncluirImagen->click(); }
    // The sheet-count box.
    QLineEdit* cajaPliegos() const { return m_ventana.Edit10; }

    // A label of kind tipo standing at caja (document pixels) on the sheet, as an opened project
    // brings it: not selected; an image label shows its blank placeholder.
    MyLabel* poneEtiqueta(int tipo, const QRect& caja)
    {
        auto* etiqueta = new MyLabel(documento().n_pliegos(), m_ventana.Panel2, tipo, true);
        etiqueta->fijaCaja(caja);
        if (tipo == LabelImagen)
            dibujaImagenEnBlanco(*etiqueta);
        m_ventana.agregarLabel(etiqueta);
        return etiqueta;
    }
    // etiqueta put on the sheet, after the others; the sheet owns it.
    MyLabel* poneEtiqueta(std::unique_ptr<MyLabel> etiqueta)
    {
        etiqueta->colocaEn(m_ventana.Panel2);
        MyLabel* puesta = etiqueta.release();
        m_ventana.agregarLabel(puesta);
        return puesta;
    }

    // A label of kind tipo at its initial size, its top-left corner at enHoja (document pixels),
    // as an opened project brings it: not selected.
    MyLabel* poneEtiqueta(int tipo, const QPoint& enHoja)
    {
        auto* etiqueta = new MyLabel(documento().n_pliegos(), m_ventana.Panel2, tipo, true);
        etiqueta->mueveCaja(enHoja.x(), enHoja.y());
        m_ventana.agregarLabel(etiqueta);
        return etiqueta;
    }

    // The font button, the colour button and the colour swatch beside them (a click on the
    // swatch acts as the colour button), and the colour the swatch shows.
    QPushButton* botonFuente() const { return m_ventana.BitBtn11; }
    QPushButton* botonColor() const { return m_ventana.BitBtn6; }
    QWidget* muestraColor() const { return m_ventana.Panel4; }
    QColor colorMostrado() const { return m_ventana.Panel4->palette().color(QPalette::Window); }
    // The control the Edit commands act on: the box or button last used (null when none is).
    QObject* controlEnUso() const { return m_ventana.ultimoControl.data(); }

    // File > Save and File > Save As (the file chooser answering for a new path).
    SaveResult guarda() { return m_ventana.guardarProyecto(); }
    SaveResult guardaComo() { return m_ventana.guardarComo(); }

    // The eight resize handles of the selected image label, index 0 to 7: top-left, top,
    // top-right, left, bottom-left, bottom, bottom-right, right. Null once the sheet is gone.
    Pirulito* pirulito(int indice) const { return m_ventana.pirulitos->pirulito(indice); }
    // The picture every handle shows.
    QImage glifoPirulitos() const { return m_ventana.pirulitos->glifo(); }
    // Whether a handle is being dragged, and which one (its tag, 10 + index).
    bool arrastrandoPirulito() const { return m_ventana.arrastrandoPirulito; }
    int pirulitoArrastrado() const { return m_ventana.tagPirulo; }
    // A press, a move and a release of boton on handle indice, the cursor at global (screen
    // pixels; the drag follows the cursor's screen position only). The events go to the handle
    // itself, so that a drag may start on a handle wherever the window stands and run past the
    // screen's edges.
    void pulsaPirulito(int indice, const QPoint& global, Qt::MouseButton boton = Qt::LeftButton)
    {
        ratonEnPirulito(indice, QEvent::MouseButtonPress, global, boton, boton);
    }
    void muevePirulito(int indice, const QPoint& global, Qt::MouseButton boton = Qt::LeftButton)
    {
        ratonEnPirulito(indice, QEvent::MouseMove, global, Qt::NoButton, boton);
    }
    void sueltaPirulito(int indice, const QPoint& global, Qt::MouseButton boton = Qt::LeftButton)
    {
        ratonEnPirulito(indice, QEvent::MouseButtonRelease, global, boton, Qt::NoButton);
    }
    // A whole drag of handle indice: pressed at desde, moved to each point, released at the last.
    void arrastraPirulito(int indice, const QPoint& desde, const QList<QPoint>& pasos,
        Qt::MouseButton boton = Qt::LeftButton)
    {
        pulsaPirulito(indice, desde, boton);
        QPoint ultimo = desde;
        for (const QPoint& a : pasos) {
            muevePirulito(indice, a, boton);
            ultimo = a;
        }
        sueltaPirulito(indice, ultimo, boton);
    }

    // File > Print: the print dialog gets elige (when given), then OK.
    void imprime(const std::function<void(TFPrint*)>& elige = {})
    {
        QTimer::singleShot(0, &m_ventana, [elige] {
            auto* dialogo = qobject_cast<TFPrint*>(QApplication::activeModalWidget());
            QVERIFY(dialogo);
            if (elige)
                elige(dialogo);
            dialogo->BtnPrint->click();
        });
        m_ventana.Imprimir1->trigger();
    }

    // The label button and the menu of label kinds it opens; the menu's entry for kind tipo
    // (LabelNumero, LabelTexto or LabelImagen).
    QPushButton* botonEtiqueta() const { return m_ventana.Etiqueta; }
    QMenu* menuTipos() const { return m_ventana.PopupMenu1; }
    QAction* opcionTipo(int tipo) const
    {
        return tipo == LabelTexto ? m_ventana.Variabledata1
            : tipo == LabelImagen ? m_ventana.EImagenMenuOption
                                  : m_ventana.Sequential1;
    }
    // Whether a chosen kind waits for a click on the sheet to place its label.
    bool colocandoEtiqueta() const { return m_ventana.colocandoLabel; }
    // Whether the resize handles stand around the selected image label.
    bool pirulitosVisibles() const { return m_ventana.pirulitos->visible(); }

    // The label clipboard: the parentless copy Copy or Cut of a label keeps (null when none).
    MyLabel* etiquetaCopiada() const { return m_ventana.labelCopiado.get(); }
    // Makes control the one the Edit commands act on, as if the user had used it last.
    void usaControl(QObject* control) { m_ventana.ultimoControl = control; }
    // A label drag, in document pixels: the cursor's offset from the label's corner at the press,
    // and the corner the last move asked for before the label was kept on the sheet.
    QPoint agarre() const { return QPoint(m_ventana.agarreX, m_ventana.agarreY); }
    QPoint arrastre() const { return QPoint(m_ventana.arrastreX, m_ventana.arrastreY); }

    // The commands that nudge the selected label (Ctrl and an arrow key: flecha is Qt::Key_Left,
    // Key_Right, Key_Up or Key_Down).
    QAction* empuje(Qt::Key flecha) const
    {
        return flecha == Qt::Key_Left ? m_ventana.Image_Left
            : flecha == Qt::Key_Right ? m_ventana.Image_Right
            : flecha == Qt::Key_Up    ? m_ventana.Image_Up
                                      : m_ventana.Image_Down;
    }
    // The commands that delete the selected label and the background picture (the Delete
    // buttons and menu entries of the label and the background trigger them).
    QAction* accionEliminarEtiqueta() const { return m_ventana.Eliminar_etiqueta; }
    QAction* accionEliminarFondo() const { return m_ventana.Eliminar_imagen; }
    // The Delete buttons of the label's properties and of the background page.
    QPushButton* botonEliminarEtiqueta() const { return m_ventana.Button2; }
    QPushButton* botonEliminarFondo() const { return m_ventana.Button1; }
    // A label's context menu and its Copy and Delete entries; the sheet's context menu and its
    // Paste and Delete-background entries.
    QMenu* menuEtiqueta() const { return m_ventana.LabelPopupMenu; }
    QAction* copiarDelMenu() const { return m_ventana.LabelCopy; }
    QAction* eliminarDelMenu() const { return m_ventana.LabelEliminar; }
    QAction* pegarDelMenu() const { return m_ventana.Pegar2; }
    QAction* eliminarFondoDelMenu() const { return m_ventana.EliminarImagendeFondo1; }
    // The File, Edit and Help menus of the menu bar.
    QMenu* menuArchivo() const { return m_ventana.Archivo1; }
    QMenu* menuEdicion() const { return m_ventana.Edicin1; }
    QMenu* menuAyuda() const { return m_ventana.Ayuda1; }
    // File > Save As through its menu entry.
    void pideGuardarComo() { m_ventana.Guardarcomo1->trigger(); }

    // The caption beside a property box, and the numeral-system box with its caption.
    QLabel* rotulo(Caja caja) const
    {
        switch (caja) {
        case Caja::Izquierda:
            return m_ventana.Label9;
        case Caja::Arriba:
            return m_ventana.Label10;
        case Caja::Desde:
            return m_ventana.Label1;
        case Caja::Hasta:
            return m_ventana.Label2;
        case Caja::Incremento:
            return m_ventana.Label14;
        case Caja::Digitos:
            return m_ventana.Label12;
        case Caja::Relleno:
            return m_ventana.Label13;
        case Caja::Previo:
            return m_ventana.Label6;
        case Caja::Siguiente:
            return m_ventana.Label7;
        case Caja::Inclinacion:
            return m_ventana.Label5;
        }
        return nullptr;
    }
    QComboBox* cajaNumeracion() const { return m_ventana.ComboLang; }
    QLabel* rotuloNumeracion() const { return m_ventana.Label8; }
    // The alignment buttons of a text (Qt::AlignLeft, AlignHCenter or AlignRight).
    QToolButton* botonAlineacion(Qt::Alignment alineacion) const
    {
        return alineacion == Qt::AlignLeft ? m_ventana.AlignBtnLeft
            : alineacion == Qt::AlignRight ? m_ventana.AlignBtnRight
                                           : m_ventana.AlignBtnCenter;
    }

    // How the sheet is shown: document pixels to the screen's logical pixels.
    const ViewScale& vista() const { return m_ventana.vista; }
    // A ruler (horizontal or vertical) as drawn for painting, and its widget.
    const QImage& dibujoRegla(Qt::Orientation orientacion) const
    {
        return orientacion == Qt::Horizontal ? m_ventana.bmpReglaHor : m_ventana.bmpReglaVert;
    }
    QWidget* regla(Qt::Orientation orientacion) const
    {
        return orientacion == Qt::Horizontal ? m_ventana.ReglaHor : m_ventana.ReglaVert;
    }
    // Whether the rulers follow the cursor (their timer runs; stopped during long work).
    bool reglasActivas() const { return m_ventana.TimerReglas->isActive(); }
    // The rulers drawn again for the sheet and the view as they are now.
    void dibujaReglas() { m_ventana.dibujarReglas(); }

    // The background picture as the sheet shows it (a picture of the whole sheet).
    QLabel* fondoMostrado() const { return m_ventana.Image1; }
    // Marks a background picture as loaded, for a picture the test put into the document itself.
    void marcaFondoCargado() { m_ventana.imagenCargada = true; }
    // The background page: the button that asks for a picture, the margins button, the box
    // "print the background", the picture's file name and its size in pixels as shown.
    QPushButton* botonAbrirFondo() const { return m_ventana.BtnAbrirImagen; }
    QToolButton* botonMargenes() const { return m_ventana.SpeedButton4; }
    QCheckBox* casillaFondo() const { return m_ventana.IncluirImagen; }
    QLabel* rotuloArchivoFondo() const { return m_ventana.LblFile; }
    // The dropped picture that waits to be opened (empty: none); a picture made to wait, as a drop
    // does.
    QString imagenPorAbrir() const { return m_ventana.imagenPorAbrir; }
    void esperaImagen(const QString& path) { m_ventana.imagenPorAbrir = path; }
    // The picture that waits opened as the background, as its timer does once the drop is over.
    void abreImagenEsperada() { m_ventana.abrirImagenPendiente(); }
    // The document's background picture drawn on the sheet again, within its margins.
    void dibujaFondo() { m_ventana.dibujarImagenFondo(); }
    // The background picture's file read again, as after an opening or a printer change.
    void recargaFondo() { m_ventana.recargarImagenFondo(); }
    // The margins dialog itself (the margins button also redraws the background after an OK):
    // 1 accepted, 2 cancelled or no picture to place.
    int configuraPagina() { return m_ventana.configurarPagina(); }

    // etiqueta, made on the sheet panel (hoja()), joins the window's labels after the others.
    MyLabel* sumaEtiqueta(MyLabel* etiqueta)
    {
        if (etiqueta)
            m_ventana.agregarLabel(etiqueta);
        else
            m_ventana.label_vector.append(etiqueta); // a null entry is no label of the document
        return etiqueta;
    }
    // The progress panel of long work, shown or hidden as the work does.
    void muestraProgreso(bool visible) { m_ventana.PProgress->setVisible(visible); }
    // Milliseconds between progress updates of a print run (0: before every page), and the pace
    // at which an unfinished print job is followed after the run.
    int intervaloProgreso() const { return m_ventana.intervaloProgresoMs; }
    void fijaIntervaloProgreso(int ms) { m_ventana.intervaloProgresoMs = ms; }
    void fijaIntervaloSeguimiento(std::chrono::milliseconds intervalo)
    {
        m_ventana.intervaloSeguimiento = intervalo;
    }

    // The image list's current item loaded into the selected label, as a click on it does.
    void eligeElementoImagen() { m_ventana.ListBox2Click(); }
    // Row indice of the image list drawn into rect as the list draws it (red when it failed).
    void dibujaElementoImagen(QPainter& pintor, int indice, const QRect& rect, bool elegido)
    {
        m_ventana.ListBox2DrawItem(pintor, indice, rect, elegido);
    }
    // Whether item indice of the selected label's image list failed to load.
    bool esImagenFallida(int32_t indice) const { return m_ventana.esImagenFallida(indice); }

private:
    void ratonEnPirulito(int indice, QEvent::Type tipo, const QPoint& global, Qt::MouseButton boton,
        Qt::MouseButtons botones)
    {
        Pirulito* destino = pirulito(indice);
        QVERIFY(destino);
        const QPointF local(3, 3);
        QMouseEvent evento(tipo, local, local, QPointF(global), boton, botones, Qt::NoModifier);
        QApplication::sendEvent(destino, &evento);
    }

    TFTallivero& m_ventana;
    TestPlatform* m_plataforma = nullptr;
};
