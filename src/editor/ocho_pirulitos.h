#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>

// One resize handle: a 7 x 7 pixel widget on the sheet showing the handle glyph once placed. Its
// tag (10 to 17) tells which side or corner of the label it resizes. Its mouse presses, moves and
// releases go to the main window's PiruloMouseDown, PiruloMouseMove and PiruloMouseUp.
class Pirulito : public QWidget
{
    Q_OBJECT
public:
    Pirulito(int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    // The picture painted at (0, 0); null until the handle is first placed.
    const QImage& glyph() const { return m_glyph; }
    void setGlyph(const QImage& glyph);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_tag;
    QImage m_glyph;
};

// The eight resize handles shared by all image labels, by index: 0 top-left, 1 top, 2 top-right,
// 3 left, 4 bottom-left, 5 bottom, 6 bottom-right, 7 right; handle i has tag 10 + i. The handles
// start hidden and without a picture. The set owns them and deletes them with itself, unless
// their parent widget has deleted them first.
class OchoPirulitos
{
public:
    static constexpr int kCount = 8;
    static constexpr int kSize = 7; // side of a handle, pixels
    static constexpr int kFirstTag = 10;

    OchoPirulitos();
    ~OchoPirulitos();
    OchoPirulitos(const OchoPirulitos&) = delete;
    OchoPirulitos& operator=(const OchoPirulitos&) = delete;

    // Makes parent (the sheet) the parent of the eight handles, index 0 first.
    void fijarPadre(QWidget* parent);
    void setParent(QWidget* parent) { fijarPadre(parent); }
    void mostrar(bool visible);
    // True while the handles are shown (whatever their parent's visibility).
    bool visible() const;

    // Handle index (0 to 7); null once its parent has deleted it.
    Pirulito* pirulito(int index) const { return m_imagenes.at(index); }
    // The handle glyph: a blue dot on transparent corners.
    const QImage& glifo() const { return m_glifo; }

private:
    QImage m_glifo;
    std::array<QPointer<Pirulito>, kCount> m_imagenes;
};

// The 7 x 7 glyph of a resize handle, ARGB32; its white corners are transparent.
QImage glifoPirulito();

// Places the handles around the box (sheet pixels) with their centres on its corners and the
// middles of its sides (right and bottom ones on left + width and top + height, one pixel outside
// the box), gives them the glyph, shows them and brings them to the front. A null set is ignored.
void ubicarPirulitos(OchoPirulitos* handles, int left, int top, int width, int height);
