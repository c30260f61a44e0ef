#pragma once

#include <QColor>
#include <QFont>

// A label's font as the font dialog gives it: face, size and style, and the colour its text is
// drawn in.
struct FuenteEtiqueta {
    QFont fuente;
    QColor color = QColor(0, 0, 0);

    friend bool operator==(const FuenteEtiqueta&, const FuenteEtiqueta&) = default;
};

// The font of a new number or text label: Arial, 20 points, no style, black.
inline FuenteEtiqueta fuenteInicialEtiqueta()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(20);
    return FuenteEtiqueta { f, QColor(0, 0, 0) };
}
