#pragma once

// What the tests of font fitting share: the full search the fitting must agree with, and the
// fonts, devices and texts they try.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QString>
#include <QStringList>

// The search the fitting replaced, kept as the reference it must agree with: the smallest whole
// pixel size from 1 to 40000 whose advance reaches the target, by bisection over the whole range.
inline int tamanoPorBiseccion(
    const QFont& fuente, const QString& texto, double objetivo, const QPaintDevice* dispositivo)
{
    const auto avance = [&](int size) {
        QFont f = fuente;
        f.setPixelSize(size);
        return QFontMetricsF(f, dispositivo).horizontalAdvance(texto);
    };
    int bajo = 1;
    int alto = 40000;
    if (avance(bajo) >= objetivo) {
        alto = bajo;
    } else if (avance(alto) < objetivo) {
        bajo = alto;
    } else {
        while (alto - bajo > 1) {
            const int medio = bajo + (alto - bajo) / 2;
            if (avance(medio) >= objetivo)
                alto = medio;
            else
                bajo = medio;
        }
    }
    return alto;
}

// A font of family at points (none given when not positive), bold and italic or not.
inline QFont fuente(const char* family, int points, bool bold, bool italic)
{
    QFont f(QString::fromLatin1(family), points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

inline QImage dispositivoA(int dpi)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    return img;
}

// Texts whose shaping is more than their characters: kerning, ligatures, marks, fallback fonts,
// spaces at either end, and texts that are only characters.
inline const QStringList kTextosDeForma { QStringLiteral("AVATAR"), QStringLiteral("WAVE To Ty."),
    QStringLiteral("office ffi fl"), QStringLiteral("Te\u0301st e\u0301\u0301"),
    QStringLiteral("Tōkyō Ünïcödé"), QStringLiteral("abc 一二三 xyz"), QStringLiteral(" lead"),
    QStringLiteral("trail "), QStringLiteral("No. 000123"), QStringLiteral("MMMDCCCLXXXVIII"),
    QStringLiteral("一千二百三十四"), QStringLiteral("Ana García · row 3 seat 17"),
    QStringLiteral("L'Hôpital «Y»"), QStringLiteral("1"), QStringLiteral("f"),
    QStringLiteral("I\u0305V\u0305MMCCXXXIV"), QStringLiteral("X\u033FL\u0305V\u0305I"),
    QStringLiteral("\u0305AV\u0305A\u0305\u0305T") };
