#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

// Little-endian reads of `size` bytes at `data` (not owned; they must outlive the reader) that
// never pass their end: a value that does not lie wholly inside the bytes reads as 0, so callers
// check first the ranges they rely on.
class LittleEndianBytes
{
public:
    LittleEndianBytes(const uchar* data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }
    LittleEndianBytes(const char* data, qsizetype size)
        : LittleEndianBytes(reinterpret_cast<const uchar*>(data), size)
    {
    }

    qsizetype size() const { return m_size; }
    // True when [offset, offset + count) lies inside the bytes; 64-bit, so offsets and counts
    // taken from a file cannot overflow.
    bool has(int64_t offset, int64_t count) const
    {
        return offset >= 0 && count >= 0 && offset <= m_size && count <= m_size - offset;
    }
    uchar byte(qsizetype offset) const { return has(offset, 1) ? m_data[offset] : 0; }
    uint16_t u16(qsizetype offset) const
    {
        if (!has(offset, 2))
            return 0;
        return uint16_t(m_data[offset] | (m_data[offset + 1] << 8));
    }
    int16_t i16(qsizetype offset) const { return int16_t(u16(offset)); }
    uint32_t u32(qsizetype offset) const
    {
        if (!has(offset, 4))
            return 0;
        return uint32_t(m_data[offset]) | (uint32_t(m_data[offset + 1]) << 8)
            | (uint32_t(m_data[offset + 2]) << 16) | (uint32_t(m_data[offset + 3]) << 24);
    }
    int32_t i32(qsizetype offset) const { return int32_t(u32(offset)); }
    // The bytes from offset on; offset must lie inside them (has(offset, n) for what is read).
    const char* at(qsizetype offset) const
    {
        return reinterpret_cast<const char*>(m_data + offset);
    }

private:
    const uchar* m_data;
    qsizetype m_size;
};

// The same reads of a record held in a QByteArray, and writes into it: a value that does not lie
// wholly inside b reads as 0 and is not written.
inline uint32_t u32(const QByteArray& b, qsizetype at)
{
    return LittleEndianBytes(b.constData(), b.size()).u32(at);
}
inline int32_t i32(const QByteArray& b, qsizetype at)
{
    return int32_t(u32(b, at));
}
inline uint16_t u16(const QByteArray& b, qsizetype at)
{
    return LittleEndianBytes(b.constData(), b.size()).u16(at);
}
inline void set32(QByteArray& b, qsizetype at, uint32_t v)
{
    if (at < 0 || at > b.size() - 4)
        return;
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void set16(QByteArray& b, qsizetype at, uint16_t v)
{
    if (at < 0 || at > b.size() - 2)
        return;
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
inline void append32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}
