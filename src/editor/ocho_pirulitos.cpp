#include "editor/ocho_pirulitos.h"

#include "editor/main_window.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{

// Cursor of each handle, by index: corners diagonal, sides along their axis.
constexpr std::array<Qt::CursorShape, OchoPirulitos::kCount> kCursores = {
    Qt::SizeFDiagCursor,
    Qt::SizeVerCursor,
    Qt::SizeBDiagCursor,
    Qt::SizeHorCursor,
    Qt::SizeBDiagCursor,
    Qt::SizeVerCursor,
    Qt::SizeFDiagCursor,
    Qt::SizeHorCursor,
};

} // namespace

QImage glifoPirulito()
{
    // W white (transparent), P pale blue, L light blue, B blue, H highlight, S soft highlight.
    static const char* const filas[OchoPirulitos::kSize] = {
        "WPLBLPW",
        "PSHSBBP",
        "LHHHBBL",
        "BSHSBBB",
        "LBBBBBL",
        "PBBBBBP",
        "WPLBLPW",
    };
    QImage glifo(OchoPirulitos::kSize, OchoPirulitos::kSize, QImage::Format_ARGB32);
    for (int y = 0; y < OchoPirulitos::kSize; ++y) {
        for (int x = 0; x < OchoPirulitos::kSize; ++x) {
            QRgb rgb = qRgba(0, 0, 0, 0);
            switch (filas[y][x]) {
            case 'P':
                rgb = qRgb(187, 222, 243);
                break;
            case 'L':
                rgb = qRgb(54, 180, 252);
                break;
            case 'B':
                rgb = qRgb(0, 163, 255);
                break;
            case 'H':
                rgb = qRgb(142, 215, 255);
                break;
            case 'S':
                rgb = qRgb(62, 186, 255);
                break;
            default:
                break;
            }
            glifo.setPixel(x, y, rgb);
        }
    }
    return glifo;
}

Pirulito::Pirulito(int tag, QWidget* parent)
    : QWidget(parent)
    , m_tag(tag)
{
    setFocusPolicy(Qt::NoFocus);
}

void Pirulito::setGlyph(const QImage& glyph)
{
    m_glyph = glyph;
    update();
}

void Pirulito::paintEvent(QPaintEvent*)
{
    if (m_glyph.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_glyph);
}

void Pirulito::mousePressEvent(QMouseEvent* event)
{
    if (FTallivero)
        FTallivero->PiruloMouseDown(this, event);
    event->accept();
}

void Pirulito::mouseMoveEvent(QMouseEvent* event)
{
    if (FTallivero)
        FTallivero->PiruloMouseMove(this, event);
    event->accept();
}

void Pirulito::mouseReleaseEvent(QMouseEvent* event)
{
    if (FTallivero)
        FTallivero->PiruloMouseUp(this, event);
    event->accept();
}

OchoPirulitos::OchoPirulitos()
    : m_glifo(glifoPirulito())
{
    for (int i = 0; i < kCount; ++i) {
        auto* handle = new Pirulito(kFirstTag + i);
        handle->setCursor(kCursores[i]);
        handle->resize(kSize, kSize);
        handle->hide();
        m_imagenes[i] = handle;
    }
}

OchoPirulitos::~OchoPirulitos()
{
    for (int i = kCount - 1; i >= 0; --i)
        delete m_imagenes[i].data();
}

void OchoPirulitos::fijarPadre(QWidget* parent)
{
    for (const QPointer<Pirulito>& handle : m_imagenes) {
        if (!handle)
            continue;
        const bool shown = !handle->isHidden();
        handle->setParent(parent); // setParent hides a widget
        handle->setVisible(shown && parent);
    }
}

void OchoPirulitos::mostrar(bool visible)
{
    for (const QPointer<Pirulito>& handle : m_imagenes) {
        if (handle && (handle->parentWidget() || !visible))
            handle->setVisible(visible);
    }
}

bool OchoPirulitos::visible() const
{
    for (const QPointer<Pirulito>& handle : m_imagenes) {
        if (handle && !handle->isHidden())
            return true;
    }
    return false;
}

void ubicarPirulitos(OchoPirulitos* handles, int left, int top, int width, int height)
{
    if (!handles)
        return;
    const int x0 = left, x1 = left + width / 2, x2 = left + width;
    const int y0 = top, y1 = top + height / 2, y2 = top + height;
    const std::array<QPoint, OchoPirulitos::kCount> centros = {
        QPoint(x0, y0),
        QPoint(x1, y0),
        QPoint(x2, y0),
        QPoint(x0, y1),
        QPoint(x0, y2),
        QPoint(x1, y2),
        QPoint(x2, y2),
        QPoint(x2, y1),
    };
    const int mitad = OchoPirulitos::kSize / 2;
    for (int i = 0; i < OchoPirulitos::kCount; ++i) {
        Pirulito* handle = handles->pirulito(i);
        if (!handle)
            continue;
        handle->move(centros[i].x() - mitad, centros[i].y() - mitad);
        handle->setGlyph(handles->glifo());
        handle->show();
        handle->raise();
    }
    handles->mostrar(true);
}
