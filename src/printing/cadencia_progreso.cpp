/*
 * Says when progress is due: the first call, then once per interval, by the given clock or a timer
 * started here.
 */
#include "printing/cadencia_progreso.h"

CadenciaProgreso::CadenciaProgreso(int64_t intervaloMs, std::function<int64_t()> reloj)
    : m_intervalo(intervaloMs)
    , m_reloj(std::move(reloj))
{
    if (!m_reloj) {
        m_temporizador.start();
        m_reloj = [this] { return int64_t(m_temporizador.elapsed()); };
    }
}

bool CadenciaProgreso::toca()
{
    const int64_t ahora = m_reloj();
    // With the last yes at 100 and an interval of 50, 149 waits and 150 is due.
    if (!m_primera && m_intervalo > 0 && ahora - m_ultima < m_intervalo)
        return false;
    m_primera = false;
    m_ultima = ahora;
    return true;
}
