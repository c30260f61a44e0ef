#pragma once

#include <QByteArray>

#include <initializer_list>

// Big-endian 16-bit values, as font tables hold them: the bytes of made-up tables in tests.
inline QByteArray u16s(std::initializer_list<quint16> valores)
{
    QByteArray b;
    for (const quint16 v : valores) {
        b.append(char(v >> 8));
        b.append(char(v & 0xFF));
    }
    return b;
}
