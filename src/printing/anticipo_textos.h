#pragma once

#include "printing/page_geometry.h"
#include "printing/sheet_drawing.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QPaintDevice;

// Measures the texts of the sheets that most likely come next while the current one prints.
// Every prepared sheet is reported (pliegoPreparado); when it is the sheet the labels were
// expected to reach, the look-ahead moves one sheet further, otherwise (the first sheet, a new
// pass, a jump) it starts again from it. A sheet reported twice in a row (copies) changes
// nothing. The texts are measured on a thread of this object's own, with fonts of its own, into
// the run's tables that medidaPantalla and tamanoAjustado read, so what the look-ahead finds is
// exactly what the printing thread would have measured itself; a guess that proves wrong costs
// nothing but the thread's time.
class AnticipoTextos
{
public:
    // Sheets measured ahead of the one being prepared.
    static constexpr int kPliegos = 8;

    AnticipoTextos();
    // Stops the thread after the text it is measuring.
    ~AnticipoTextos();
    AnticipoTextos(const AnticipoTextos&) = delete;
    AnticipoTextos& operator=(const AnticipoTextos&) = delete;

    // Called on the printing thread with every sheet prepared. May throw what allocation throws.
    // The measurements go to medidas, which must outlive this object.
    void pliegoPreparado(const PliegoImpresion& pliego, const GeometriaPagina& pagina,
        const QPaintDevice* d, MedidasTexto* medidas);

private:
    // One text to measure: the screen font's description and key, the text, and how its screen
    // width becomes the target on the device.
    struct Texto {
        QString descripcion; // QFont::toString of the screen font
        QString clave; // QFont::key of the screen font
        QString texto;
        GeometriaPagina pagina;
        ScreenScale escala;
        int dpiX = 0;
        int dpiY = 0;
        MedidasTexto* medidas = nullptr;
    };
    // What tells one sheet from the next: every label's number and item.
    struct Firma {
        QList<int64_t> valores;
        QStringList datos;
        friend bool operator==(const Firma&, const Firma&) = default;
    };

    static Firma firmaDe(const PliegoImpresion& pliego);
    // Moves every label of pliego one sheet on; false when one cannot move (a number at the
    // 64-bit limit).
    static bool avanza(PliegoImpresion& pliego);
    void encarga(const PliegoImpresion& pliego, MedidasTexto* medidas);
    void trabaja();
    static void mide(const Texto& t);

    PliegoImpresion m_frontera; // the last sheet handed to the thread
    std::deque<Firma> m_esperadas; // the sheets handed to the thread, in order
    Firma m_ultima; // the last sheet reported
    bool m_hayUltima = false;
    GeometriaPagina m_pagina;
    int m_dpiX = 0;
    int m_dpiY = 0;
    QStringList m_descripciones; // per label of m_frontera: its font's toString and key
    QStringList m_claves;

    std::mutex m_mutex;
    std::condition_variable m_hay;
    std::deque<Texto> m_cola;
    bool m_parar = false;
    std::thread m_hilo;
};
