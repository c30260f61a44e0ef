#include "editor/main_window.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace
{

int32_t ladoDeHoja(int32_t px)
{
    // A widget's side, as the toolkit would keep it: 0 for a failed conversion (-1).
    return std::clamp<int32_t>(px, 0, QWIDGETSIZE_MAX);
}

} // namespace

void TFTallivero::dimensionarHoja()
{
    m_hojaPx = QSize(ladoDeHoja(mmToPxX(papermmx)), ladoDeHoja(mmToPxY(papermmy)));
    // The paper's millimetres at the screen's: the sheet at real size, as the rulers measure it.
    Panel2->resize(
        ladoDeHoja(vista.sheetLength(papermmx)), ladoDeHoja(vista.sheetLength(papermmy)));
}

void TFTallivero::fijaCajaFondo(const QRect& caja)
{
    m_cajaFondo = QRect(caja.topLeft(),
        caja.size().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)).expandedTo(QSize(0, 0)));
    Image1->setGeometry(vista.toView(m_cajaFondo));
}

void TFTallivero::ubicarMarcoImprimible(const QRect& caja)
{
    Shape1->setGeometry(vista.toView(caja));
}

QPoint TFTallivero::documentoDesdeGlobal(const QPoint& globalPos) const
{
    return vista.toDocument(Panel2->mapFromGlobal(globalPos));
}
