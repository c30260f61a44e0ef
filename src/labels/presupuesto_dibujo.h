#pragma once

#include <QtGlobal>

#include <atomic>

// What the program's whole process tree (the program and its picture helper) may take at once
// while it shows a project and prints it: the drawing budget below, the print run's own budget
// for the pictures it keeps (CacheImagenes::kPresupuesto), one picture being read or drawn at the
// size it prints, and what Qt and the fonts take.
inline constexpr qint64 kPresupuestoArbolBytes = 1024ll * 1024 * 1024;

// Bytes that what is kept drawn for the document at once may take: the labels' pictures on the
// sheet panel, the pictures image labels show, and the background. One for the whole process
// (presupuestoDocumento()); thread-safe.
//
// Room is either reserved, when it fits (a cache: whoever is refused draws when it is shown, or
// at a lower resolution), or charged whatever is left (what must be kept, such as the picture a
// print run prints): a charge may take the budget past its total, and then leaves no room for
// the rest until it is released.
class PresupuestoDibujo
{
public:
    // With the 64 MB a print run keeps of its own pictures, about 200 MB for what is drawn of
    // the document: a program that shows and prints any project the reader accepts stays well
    // under half a gigabyte. Image labels as large as a sheet of A4 fit four at a time, their
    // pictures and what the sheet panel shows of them, on a screen of two device pixels per
    // logical one (eighteen at one).
    static constexpr qint64 kBytes = 128ll * 1024 * 1024;

    explicit PresupuestoDibujo(qint64 total = kBytes)
        : m_total(total)
    {
    }
    PresupuestoDibujo(const PresupuestoDibujo&) = delete;
    PresupuestoDibujo& operator=(const PresupuestoDibujo&) = delete;

    // Takes bytes (0 or more) when they fit within what is left; false, taking nothing, when not.
    bool reserva(qint64 bytes);
    // Takes bytes (0 or more) whatever is left.
    void carga(qint64 bytes);
    // Gives back bytes taken by reserva or carga.
    void libera(qint64 bytes);

    qint64 usados() const { return m_usados.load(); }
    qint64 total() const { return m_total.load(); }
    qint64 libres() const { return qMax<qint64>(0, total() - usados()); }
    // Changes the total (tests make it small); what is taken stays taken.
    void fijaTotal(qint64 total) { m_total.store(total); }

private:
    std::atomic<qint64> m_total;
    std::atomic<qint64> m_usados { 0 };
};

// The budget of the document on show, shared by the whole process.
PresupuestoDibujo& presupuestoDocumento();

// Room taken in a budget, given back when the object goes or is assigned another. Move-only; an
// empty one holds nothing. The budget must outlive it.
class CargoDibujo
{
public:
    CargoDibujo() = default;
    // Room for bytes when it fits; an empty one (ok() false) when not.
    static CargoDibujo reserva(
        qint64 bytes, PresupuestoDibujo& presupuesto = presupuestoDocumento());
    // Room for bytes, whatever is left.
    static CargoDibujo carga(qint64 bytes, PresupuestoDibujo& presupuesto = presupuestoDocumento());

    CargoDibujo(CargoDibujo&& other) noexcept;
    CargoDibujo& operator=(CargoDibujo&& other) noexcept;
    CargoDibujo(const CargoDibujo&) = delete;
    CargoDibujo& operator=(const CargoDibujo&) = delete;
    ~CargoDibujo() { libera(); }

    // Gives the room back; the object is then empty.
    void libera();
    bool ok() const { return m_presupuesto != nullptr; }
    qint64 bytes() const { return m_bytes; }

private:
    CargoDibujo(PresupuestoDibujo* presupuesto, qint64 bytes)
        : m_presupuesto(presupuesto)
        , m_bytes(bytes)
    {
    }
    PresupuestoDibujo* m_presupuesto = nullptr;
    qint64 m_bytes = 0;
};
