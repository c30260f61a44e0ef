/*
 * Walks a shown widget tree and returns one line for each caption its widget has no room for, and
 * for each visible child that overlaps a sibling or spills out of its parent. textosQueNoCaben
 * visits the root and then all its descendants. It skips hidden widgets and other windows, gives
 * each widget to the checker for its type, and then checks that widget's children with
 * revisaSolapes. Text sizes come from QFontMetrics of each widget's own font through tamanoTexto.
 * The room comes from contents rects or from the style's sub-element and sub-control rectangles.
 * Every checker appends to one shared faults list.
 */
#include "text_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

namespace
{

// Builds a slash-separated path from each object name, or from the class name when the name is
// empty. The recursion stops at a window, so the path starts at the dialog or top-level widget.
QString nombre(const QWidget* w)
{
    const QString name = w->objectName().isEmpty()
        ? QString::fromLatin1(w->metaObject()->className())
        : w->objectName();
    return w->parentWidget() && !w->isWindow() ? nombre(w->parentWidget()) + QLatin1Char('/') + name
                                               : name;
}

// Measures inside an effectively unbounded box, so the result is what the text needs, not what
// happens to fit. With mnemonic set, a shortcut '&' is drawn as an underline and takes no width.
QSize tamanoTexto(const QFontMetrics& fm, const QString& text, bool mnemonic)
{
    return fm
        .boundingRect(QRect(0, 0, 100000, 100000),
            Qt::TextExpandTabs | (mnemonic ? Qt::TextShowMnemonic : 0), text)
        .size();
}

void revisaEtiqueta(const QLabel* label, QStringList& faults)
{
    // Rich text is skipped because its markup would be measured as if it were characters.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
        return;
    // QLabel's margin lies inside the contents rect, so it is taken off every side. A 100x20
    // contents rect with margin 2 leaves 96x16.
    const QRect room = label->contentsRect().adjusted(
        label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics fm(label->font());
    QSize needed;
    // Wrapped text is measured at the room's width, so extra lines show up as extra height.
    if (label->wordWrap()) {
        needed = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                       Qt::TextWordWrap | Qt::TextExpandTabs, label->text())
                     .size();
        // A word longer than the line still runs past the edge.
        for (const QString& word :
            label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            needed.setWidth(std::max(needed.width(), fm.horizontalAdvance(word)));
    } else {
        // Unwrapped text hides its '&' only when a buddy turns it into a shortcut.
        needed = tamanoTexto(fm, label->text(), label->buddy() != nullptr);
    }
    if (needed.width() > room.width() || needed.height() > room.height())
        faults << QStringLiteral("%1 cut: \"%2\" needs %3x%4, has %5x%6")
                      .arg(nombre(label), label->text())
                      .arg(needed.width())
                      .arg(needed.height())
                      .arg(room.width())
                      .arg(room.height());
}

// Adds the caption's size, the icon with a 4-pixel gap, and the indicator or frame of the button's
// kind, then compares the total with the room the button has.
void revisaBoton(const QAbstractButton* button, QStringList& faults)
{
    if (button->text().isEmpty())
        return;
    const QStyle* style = button->style();
    const QFontMetrics fm(button->font());
    const QSize text = tamanoTexto(fm, button->text(), true);
    int width = text.width();
    int height = text.height();
    // The icon sits beside the text, so the widths add up and only the taller of the two counts
    // for height.
    if (!button->icon().isNull()) {
        width += button->iconSize().width() + 4;
        height = std::max(height, button->iconSize().height());
    }
    // The indicator and its spacing come from the running style, so the needed width follows
    // whichever style the test runs.
    if (qobject_cast<const QCheckBox*>(button)) {
        width += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
            + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    } else if (qobject_cast<const QRadioButton*>(button)) {
        width += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button)
            + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
    } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
        // An icon-only tool button shows no text, so nothing can be cut.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        width += 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        height += 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    } else {
        // Push button: the room the style leaves for its label inside frame and margins.
        QStyleOptionButton option;
        // The option is filled as the button would paint itself, default flags included, so that
        // the style computes the same contents rect it paints into.
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (auto* push = qobject_cast<const QPushButton*>(button)) {
            if (push->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        const QRect contents
            = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        if (width > contents.width() || height > contents.height())
            faults << QStringLiteral("%1 cut: \"%2\" needs %3x%4, has %5x%6")
                          .arg(nombre(button), button->text())
                          .arg(width)
                          .arg(height)
                          .arg(contents.width())
                          .arg(contents.height());
        // Push buttons end here; the whole-widget comparison below is for the other kinds.
        return;
    }
    if (width > button->width() || height > button->height())
        faults << QStringLiteral("%1 cut: \"%2\" needs %3x%4, has %5x%6")
                      .arg(nombre(button), button->text())
                      .arg(width)
                      .arg(height)
                      .arg(button->width())
                      .arg(button->height());
}

// Asks the style where the title starts. It is a fault if the title starts left of the box or if
// its width from there passes the right edge: a title at x 8 needing 120 pixels in a 100-wide box
// is reported.
void revisaGrupo(const QGroupBox* box, QStringList& faults)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect label
        = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const int needed = tamanoTexto(QFontMetrics(box->font()), box->title(), true).width();
    if (label.left() < 0 || label.left() + needed > box->width())
        faults << QStringLiteral("%1 title cut: \"%2\" needs %3 from %4, has %5")
                      .arg(nombre(box), box->title())
                      .arg(needed)
                      .arg(label.left())
                      .arg(box->width());
}

// Every item is measured, not only the current one, against the edit field the style leaves beside
// the arrow, since any item can be chosen and shown there.
void revisaLista(const QComboBox* combo, QStringList& faults)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.rect = combo->rect();
    const QRect field = combo->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
        const int needed = fm.horizontalAdvance(combo->itemText(i));
        if (needed > field.width())
            faults << QStringLiteral("%1 item cut: \"%2\" needs %3, has %4")
                          .arg(nombre(combo), combo->itemText(i))
                          .arg(needed)
                          .arg(field.width());
    }
}

// A visible tab is a fault when its rect lies partly outside the bar, or when the rect is no wider
// than its text; equal widths count as cut.
void revisaPestanas(const QTabBar* bar, QStringList& faults)
{
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        if (!bar->rect().contains(tab)
            || tab.width() <= tamanoTexto(fm, bar->tabText(i), true).width())
            faults << QStringLiteral("%1 tab cut: \"%2\"").arg(nombre(bar), bar->tabText(i));
    }
}

// Leaves out hidden widgets, separate windows, Qt's internal "qt_" children and overlays that let
// the mouse through.
bool cuenta(const QWidget* w)
{
    return w->isVisible() && !w->isWindow() && !w->objectName().startsWith(QLatin1String("qt_"))
        && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// Compares each pair of counted direct children once, because j starts after i: 4 children give 6
// checks. It also reports children that lie outside the parent, except inside a "qt_" parent.
void revisaSolapes(const QWidget* parent, QStringList& faults)
{
    QList<const QWidget*> hijos;
    for (const QObject* child : parent->children()) {
        if (auto* w = qobject_cast<const QWidget*>(child); w && cuenta(w))
            hijos << w;
    }
    // Inside a scroll area's viewport, content larger than the view is what scrolling is for.
    const bool recorta = !parent->objectName().startsWith(QLatin1String("qt_"));
    for (qsizetype i = 0; i < hijos.size(); ++i) {
        // geometry is in the parent's coordinates, so containment in rect() means the child lies
        // wholly inside.
        if (recorta && !parent->rect().contains(hijos[i]->geometry()))
            faults << QStringLiteral("%1 runs out of its parent (%2 in %3x%4)")
                          .arg(nombre(hijos[i]))
                          .arg(QStringLiteral("%1,%2 %3x%4")
                                   .arg(hijos[i]->x())
                                   .arg(hijos[i]->y())
                                   .arg(hijos[i]->width())
                                   .arg(hijos[i]->height()))
                          .arg(parent->width())
                          .arg(parent->height());
        for (qsizetype j = i + 1; j < hijos.size(); ++j) {
            if (hijos[i]->geometry().intersects(hijos[j]->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(nombre(hijos[i]), nombre(hijos[j]));
        }
    }
}

} // namespace

// Root is added by hand because findChildren returns only descendants, searched recursively.
QStringList textosQueNoCaben(const QWidget* root)
{
    QStringList faults;
    QList<const QWidget*> widgets { root };
    for (const QWidget* w : root->findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : std::as_const(widgets)) {
        // Root is measured even though it is a window; any other window among the descendants is
        // not.
        if (!w->isVisible() || (w != root && w->isWindow()))
            continue;
        // Each widget gets at most one caption check, chosen by the first type that matches.
        if (auto* label = qobject_cast<const QLabel*>(w))
            revisaEtiqueta(label, faults);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            revisaBoton(button, faults);
        else if (auto* box = qobject_cast<const QGroupBox*>(w))
            revisaGrupo(box, faults);
        else if (auto* combo = qobject_cast<const QComboBox*>(w))
            revisaLista(combo, faults);
        else if (auto* bar = qobject_cast<const QTabBar*>(w))
            revisaPestanas(bar, faults);
        // Each visited widget, whatever its type, has its own children checked.
        revisaSolapes(w, faults);
    }
    if (qobject_cast<const QDialog*>(root) && !root->windowTitle().isEmpty()) {
        // The title bar keeps about 80 pixels for the window's icon and its close box.
        const QFontMetrics fm(QApplication::font());
        // A title 250 pixels wide needs 330, so a dialog 300 pixels wide is reported.
        const int needed = fm.horizontalAdvance(root->windowTitle()) + 80;
        if (needed > root->width())
            faults << QStringLiteral("%1 title cut: \"%2\" needs %3, has %4")
                          .arg(nombre(root), root->windowTitle())
                          .arg(needed)
                          .arg(root->width());
    }
    return faults;
}
