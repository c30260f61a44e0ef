/*
 * Keeps the process-wide count of bytes that drawn pictures take. PresupuestoDibujo adds and
 * subtracts atomically, and CargoDibujo holds one reservation or charge and gives it back when it
 * is destroyed, assigned another or released.
 */
#include "labels/presupuesto_dibujo.h"

#include <utility>

bool PresupuestoDibujo::reserva(qint64 bytes)
{
    bytes = qMax<qint64>(0, bytes);
    qint64 usados = m_usados.load();
    // If another thread changed m_usados between the check and the store, compare_exchange_weak
    // reloads usados and the loop checks the fit again, so two threads cannot both take the last
    // room.
    do {
        if (bytes > total() - usados)
            return false;
    } while (!m_usados.compare_exchange_weak(usados, usados + bytes));
    return true;
}

void PresupuestoDibujo::carga(qint64 bytes)
{
    m_usados.fetch_add(qMax<qint64>(0, bytes));
}

void PresupuestoDibujo::libera(qint64 bytes)
{
    m_usados.fetch_sub(qMax<qint64>(0, bytes));
}

PresupuestoDibujo& presupuestoDocumento()
{
    static PresupuestoDibujo presupuesto;
    return presupuesto;
}

CargoDibujo CargoDibujo::reserva(qint64 bytes, PresupuestoDibujo& presupuesto)
{
    bytes = qMax<qint64>(0, bytes);
    if (!presupuesto.reserva(bytes))
        return {};
    return CargoDibujo(&presupuesto, bytes);
}

CargoDibujo CargoDibujo::carga(qint64 bytes, PresupuestoDibujo& presupuesto)
{
    bytes = qMax<qint64>(0, bytes);
    presupuesto.carga(bytes);
    return CargoDibujo(&presupuesto, bytes);
}

CargoDibujo::CargoDibujo(CargoDibujo&& other) noexcept
    : m_presupuesto(std::exchange(other.m_presupuesto, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

CargoDibujo& CargoDibujo::operator=(CargoDibujo&& other) noexcept
{
    if (this != &other) {
        libera();
        m_presupuesto = std::exchange(other.m_presupuesto, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void CargoDibujo::libera()
{
    // An empty or moved-from object has no budget and gives nothing back.
    if (m_presupuesto)
        m_presupuesto->libera(m_bytes);
    m_presupuesto = nullptr;
    m_bytes = 0;
}
