#include "ui/cross_button.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace
{

const QString kCruz = QStringLiteral("✕");

} // namespace

QSize cajaDeCruz(const QFontMetrics& fm)
{
    return fm.size(Qt::TextShowMnemonic, QStringLiteral("M"));
}

QIcon iconoDeCruz(const QSize& caja, const QColor& color, qreal ratio)
{
    QPixmap pixmap(caja * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A square six tenths of the box wide, centred across it and a little above the middle of
    // the line, where the fallback fonts' glyph stands; strokes a little over a pixel at a
    // 12-pixel font, as the glyph has them.
    const qreal lado = std::max<qreal>(2.0, std::round(caja.width() * 0.6));
    const qreal margen = (caja.width() - lado) / 2.0;
    const qreal arriba = std::max<qreal>(0.0, (caja.height() - lado) / 2.0 - caja.height() / 20.0);
    QPen pen(color, std::max<qreal>(1.0, caja.height() / 10.0));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QRectF cuadro(margen, arriba, lado, lado);
    painter.drawLine(cuadro.topLeft(), cuadro.bottomRight());
    painter.drawLine(cuadro.topRight(), cuadro.bottomLeft());
    painter.end();
    return QIcon(pixmap);
}

CrossPushButton::CrossPushButton(QWidget* parent)
    : QPushButton(kCruz, parent)
{
}

QSize CrossPushButton::sizeHint() const
{
    // As QPushButton measures a caption, with the cross's box for the caption's size.
    ensurePolished();
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QSize caja = cajaDeCruz(fontMetrics());
    opt.rect.setSize(caja);
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, caja, this);
}

void CrossPushButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.iconSize = cajaDeCruz(fontMetrics());
    opt.icon
        = iconoDeCruz(opt.iconSize, opt.palette.color(QPalette::ButtonText), devicePixelRatio());
    painter.drawControl(QStyle::CE_PushButton, opt);
}

CrossToolButton::CrossToolButton(QWidget* parent)
    : QToolButton(parent)
{
    setText(kCruz);
}

QSize CrossToolButton::sizeHint() const
{
    // As QToolButton measures a caption without an icon: the caption and a space either side.
    ensurePolished();
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const QFontMetrics fm = fontMetrics();
    QSize caja = cajaDeCruz(fm);
    caja.rwidth() += fm.horizontalAdvance(QLatin1Char(' ')) * 2;
    opt.rect.setSize(caja);
    return style()->sizeFromContents(QStyle::CT_ToolButton, &opt, caja, this);
}

void CrossToolButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.toolButtonStyle = Qt::ToolButtonIconOnly;
    opt.iconSize = cajaDeCruz(fontMetrics());
    opt.icon
        = iconoDeCruz(opt.iconSize, opt.palette.color(QPalette::ButtonText), devicePixelRatio());
    painter.drawComplexControl(QStyle::CC_ToolButton, opt);
}
