#include "LMExifBlock.h"

#include <QtEndian>
#include <bitset>
#include <cstring>
#include <iterator>

namespace {

constexpr quint16 kExifIfdTag = 34665;
constexpr quint16 kGpsIfdTag = 34853;
constexpr quint16 kInteroperabilityIfdTag = 40965;

quint16 u16(const QByteArray &bytes, qint64 at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 u32(const QByteArray &bytes, qint64 at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

bool pointsToIfd(quint16 tag)
{
    return tag == kExifIfdTag || tag == kGpsIfdTag || tag == kInteroperabilityIfdTag;
}

} // namespace

LMExifBlock::LMExifBlock(const QByteArray &block)
{
    m_valid = read(block);
    if (!m_valid)
        m_entries.clear();
}

int LMExifBlock::typeSize(quint16 type)
{
    // BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT,
    // DOUBLE, IFD.
    static constexpr int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

bool LMExifBlock::read(const QByteArray &block)
{
    const qint64 size = block.size();
    if (size < kHeaderSize || std::memcmp(block.constData(), "II*\0", 4) != 0)
        return false;
    const qint64 ifd = u32(block, 4);
    if (ifd < kHeaderSize || ifd + 2 > size)
        return false;
    const qint64 count = u16(block, ifd);
    if (ifd + 2 + 12 * count + 4 > size)
        return false;
    std::bitset<65536> seen;
    for (qint64 i = 0; i < count; ++i) {
        Entry entry;
        if (!readEntry(block, ifd + 2 + 12 * i, &entry))
            return false;
        if (!seen.test(entry.tag))
            m_entries.append(entry);
        seen.set(entry.tag);
    }
    return true;
}

bool LMExifBlock::readEntry(const QByteArray &block, qint64 at, Entry *entry) const
{
    entry->tag = u16(block, at);
    entry->type = u16(block, at + 2);
    entry->count = u32(block, at + 4);
    std::memcpy(entry->value.data(), block.constData() + at + 8, 4);
    const int unit = typeSize(entry->type);
    if (unit == 0)
        return false;
    const qint64 bytes = qint64(unit) * entry->count;
    const qint64 offset = u32(block, at + 8);
    if (bytes > 4 && offset + bytes > block.size())
        return false;
    // The sub-IFDs stay where they are; their start at least must be inside the block.
    const bool oneOffset = (entry->type == 4 || entry->type == 13) && entry->count == 1;
    return !pointsToIfd(entry->tag) || (oneOffset && offset >= kHeaderSize && offset + 2 <= block.size());
}
