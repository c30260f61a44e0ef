#pragma once

#include <QElapsedTimer>

#include <cstdint>
#include <functional>

// When a long run shows its progress and lets the window handle events: the first time it is
// asked, then once at least intervaloMs milliseconds have passed since the last time it said
// yes. An interval of 0 or less says yes every time. The clock (milliseconds, never going back)
// is a monotonic timer unless one is given.
class CadenciaProgreso
{
public:
    explicit CadenciaProgreso(int64_t intervaloMs = 50, std::function<int64_t()> reloj = {});
    CadenciaProgreso(const CadenciaProgreso&) = delete;
    CadenciaProgreso& operator=(const CadenciaProgreso&) = delete;

    // True when the progress is due now; the interval then starts again.
    bool toca();

private:
    int64_t m_intervalo;
    std::function<int64_t()> m_reloj;
    QElapsedTimer m_temporizador;
    bool m_primera = true;
    int64_t m_ultima = 0;
};
