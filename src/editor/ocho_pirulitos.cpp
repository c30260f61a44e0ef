#include "editor/ocho_pirulitos.h"

OchoPirulitos::OchoPirulitos() = default;

OchoPirulitos::~OchoPirulitos() = default;

void OchoPirulitos::setParent(QWidget *parent)
{
    m_parent = parent;
}

void OchoPirulitos::mostrar(bool visible)
{
    m_visible = visible;
}
