#pragma once

#include <QObject>

class QWidget;

// The eight resize handles shown around a selected image label.
class OchoPirulitos : public QObject
{
    Q_OBJECT
public:
    OchoPirulitos();
    ~OchoPirulitos() override;

    // Makes parent the parent of the eight handles.
    void setParent(QWidget *parent);
    void mostrar(bool visible);
    bool visible() const { return m_visible; }

private:
    QWidget *m_parent = nullptr;
    bool m_visible = false;
};
