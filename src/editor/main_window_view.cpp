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
    m_hojaPx = QSize(
        ladoDeHoja(mmToPxX(m_documento->papermmx())), ladoDeHoja(mmToPxY(m_documento->papermmy())));
    // The paper's millimetres at the screen's: the sheet at real size, as the rulers measure it.
    Panel2->resize(ladoDeHoja(vista.sheetLength(m_documento->papermmx())),
        ladoDeHoja(vista.sheetLength(m_documento->papermmy())));
    m_hojaConPapel = true;
}

void TFTallivero::mostrarHojaSinPapel()
{
    if (m_hojaConPapel)
        return;
    const QRect hoja(QPoint(0, 0), m_hojaPx);
    Panel2->resize(vista.toView(hoja).size());
    ubicarMarcoImprimible(hoja);
    ajustarAreaHoja(); // the rulers stay as they are
}

void TFTallivero::fijaCajaFondo(const QRect& caja)
{
    m_documento->setCajaFondo(QRect(caja.topLeft(),
        caja.size().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)).expandedTo(QSize(0, 0))));
    Image1->setGeometry(vista.toView(m_documento->cajaFondo()));
}

void TFTallivero::ubicarMarcoImprimible(const QRect& caja)
{
    Shape1->setGeometry(vistaEnHoja(caja));
}

QRect TFTallivero::vistaEnHoja(const QRect& caja) const
{
    QRect enVista = vista.toView(caja);
    if (int64_t(caja.x()) + caja.width() == m_hojaPx.width())
        enVista.setRight(Panel2->width() - 1);
    if (int64_t(caja.y()) + caja.height() == m_hojaPx.height())
        enVista.setBottom(Panel2->height() - 1);
    return enVista;
}

QPoint TFTallivero::documentoDesdeGlobal(const QPoint& globalPos) const
{
    return vista.toDocument(Panel2->mapFromGlobal(globalPos));
}
