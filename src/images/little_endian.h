#pragma once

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
