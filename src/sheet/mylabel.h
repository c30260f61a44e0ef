#pragma once

#include "labels/label_data.h"
#include "labels/label_font.h"
#include "labels/presupuesto_dibujo.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>

class MyLabel;

// Every label of the sheet, in creation order (the order of the project file).
using LabelVector = QList<MyLabel*>;

// Background of a number or text label (pale green); shown while the label is opaque.
inline const QColor colorFondoEtiqueta = QColor(231, 244, 234);

// One label on the sheet: a sequential number (Type 0), a variable text (1) or a variable image
// (2), with its settings and run state (LabelData) and its look on screen (picture).
//
// The label's box on the sheet (caja) is in document pixels of 1/96 inch: what the file keeps and
// the print uses. The widget's own geometry is that box as the host's view shows it
// (labelHost()->vista()); it is never read back as the label's place or size.
//
// The picture is in document pixels too, holding as many device pixels per document pixel as the
// view shows (its devicePixelRatio), so it is drawn sharp at any scale. It is drawn like an image
// control's: unscaled at (0, 0), or centred when center(). Number and text labels keep their text
// on a transparent picture and paint colorFondoEtiqueta behind it while opaque; the dotted
// selection frame is painted over the picture while marcoDibujado is set.
//
// The picture is a cache: it takes room in the document's drawing budget (presupuestoDocumento).
// A label whose picture would not fit there, or would be larger than kPixelesEtiquetaMaximos
// (label_drawing.h), keeps none and is drawn from its dibujoDirecto() each time it is painted,
// only where it is shown, with the same look. Mouse events go to
// labelHost() (see label_host.h). A label never takes the keyboard focus. User-interface thread
// only.
class MyLabel : public QWidget, public LabelData
{
    Q_OBJECT

public:
    // A new label of kind type with the defaults of that kind, child of the host's sheet panel
    // (of owner when the host has none; with neither it stays hidden until colocaEn), shown when
    // visible. Any kind but 0 and 1 is built as an image label. A number label shows "0000", a text
    // label the empty-list text (key 68), both sized to their text; an image label is a 30 mm
    // square at the host's scale showing the blank placeholder (as its direct drawing when not
    // visible, so that the many labels of a project being opened draw no picture before they
    // are sized). The hint (tooltip) is in the language current now.
    MyLabel(uint32_t pliegos, QWidget* owner, int32_t type, bool visible);

    // A copy for the label clipboard: settings, list, size and position of source, no parent
    // (hidden until colocaEn), an empty datoActual, no loaded imagen, no frame. An image label
    // copies the source's picture (or its direct drawing, with the imagen it is drawn from); a
    // number or text label copies its fonts and redraws its text.
    static std::unique_ptr<MyLabel> copyOf(const MyLabel& source);
    // The same copy put on panel at once (see colocaEn); panel owns it.
    static MyLabel* copyOn(const MyLabel& source, QWidget* panel);

    // An image label on a panel hides the host's resize handles, which may stand around it.
    ~MyLabel() override;

    // Picture of the current item of an image label; null until one is loaded. Owned. Once the
    // label is drawn (dibujaImagenEtiqueta) it holds no more than the screen shows of it, and
    // imagenGuardada says so.
    std::unique_ptr<QImage> imagen;
    // imagen as the label keeps it: its cacheKey while it is the reduced picture, the size the
    // picture was read at (its proportions place it), and its room in the drawing budget.
    struct ImagenGuardada {
        qint64 clave = 0;
        QSize original;
        CargoDibujo cargo;
    };
    ImagenGuardada imagenGuardada;

    // The box in document pixels; a width or height below 0 is kept as 0, one beyond
    // QWIDGETSIZE_MAX as that. Setting it places the widget where the host's view shows it.
    const QRect& caja() const { return m_caja; }
    void fijaCaja(const QRect& caja);
    void mueveCaja(QPoint topLeft) { fijaCaja(QRect(topLeft, m_caja.size())); }
    void mueveCaja(int32_t left, int32_t top) { mueveCaja(QPoint(left, top)); }
    void dimensionaCaja(QSize size) { fijaCaja(QRect(m_caja.topLeft(), size)); }
    // Places the widget at the box as the host's view shows it now.
    void ajustaAVista();
    // Device pixels the picture is to hold per document pixel: the view's scale times the
    // screen's device pixel ratio.
    qreal ratioPintura() const;

    // Gives a parentless label (a copy) its panel and shows it when the source was visible.
    void colocaEn(QWidget* panel);
    // Whether the label is to be seen on its panel (its own visibility, whatever the panel's).
    bool visibleDeseado() const;

    const QImage& picture() const { return m_picture; }
    // picture := picture (the direct drawing is dropped), taking its room in the drawing budget
    // whatever is left there; a null picture gives the room back.
    void setPicture(QImage picture);
    // Drops the picture and its room, then reserves room for a picture of bytes; false, with
    // nothing reserved, when it does not fit. The caller then draws the picture and sets it, or
    // sets a direct drawing.
    bool reservaPicture(qint64 bytes);

    // How a label that keeps no picture is drawn, in document pixels of the label (the
    // picture's coordinates).
    struct DibujoDirecto {
        enum class Tipo { Ninguno, Texto, EnBlanco, Imagen };
        Tipo tipo = Tipo::Ninguno;
        // Texto: text in fuente with the top-left of its unturned cell at origen, turned by
        // angulo tenths of a degree, on a transparent ground (as pintaTextoRotado draws it).
        QString texto;
        FuenteEtiqueta fuente;
        QPointF origen;
        int angulo = 0;
        // EnBlanco and Imagen: white, with imagen drawn into destino (Imagen), and the grey
        // dash-dot frame along a box of marco.
        QRect destino;
        QSize marco;
    };
    const DibujoDirecto& dibujoDirecto() const { return m_directo; }
    // The label drops its picture (and its room) and is drawn from directo when painted.
    void setDibujoDirecto(DibujoDirecto directo);

    // Opaque: the pale background shows as a box around the text (kinds 0 and 1).
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    bool center() const { return m_center; }

    // Font of the control, and the font the text is drawn with (kept apart as a canvas's font is).
    const FuenteEtiqueta& fuenteControl() const { return m_fuenteControl; }
    void setFuenteControl(const FuenteEtiqueta& fuente);
    const FuenteEtiqueta& fuenteCanvas() const { return m_fuenteCanvas; }
    void setFuenteCanvas(const FuenteEtiqueta& fuente);

    // Texto := the text of value (see label_text.h); the label is not redrawn. Throws as
    // textoNumero, leaving Texto unchanged.
    QString formateaNumero(int64_t value);
    // Texto := TextoPrevio + item + TextoSig; not redrawn.
    QString formateaDato(const QString& item);
    // Draws Texto again with the canvas font at Inclinacion, keeping the Alignment edge.
    void redibuja();
    // Control and canvas font := fuente, then redibuja.
    void cambiaFuente(const FuenteEtiqueta& fuente);

    // What the label shows on screen, rendered on a transparent image of its widget's size.
    QImage aspecto() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct CopyTag {
    };
    MyLabel(CopyTag, const MyLabel& source);
    void configuraControl();
    void pintaAspecto(QPainter& painter, const QRect& zona) const;
    void pintaDirecto(QPainter& painter, const QRect& zona) const;

    QRect m_caja;
    QImage m_picture;
    CargoDibujo m_cargoPicture;
    DibujoDirecto m_directo;
    FuenteEtiqueta m_fuenteControl;
    FuenteEtiqueta m_fuenteCanvas;
    bool m_transparent = false;
    bool m_center = false;
    bool m_visibleDeseado = false;
    bool m_clicPendiente = false; // a left press began on the label; its release is a click
};
