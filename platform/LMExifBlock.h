#pragma once

#include <QByteArray>
#include <QList>
#include <array>

// The first IFD of an EXIF block (a little-endian TIFF structure whose offsets count from its
// first byte, as exiv2 encodes it), read without trusting it: a block whose header, IFD or
// entries reach outside it, or whose entries have a type of unknown size, is not valid and
// has no entries.
class LMExifBlock
{
public:
    static constexpr int kHeaderSize = 8;

    struct Entry {
        quint16 tag;
        quint16 type;
        quint32 count;
        // The value when it fits in four bytes, else its offset in the block, as stored.
        std::array<char, 4> value;
    };

    explicit LMExifBlock(const QByteArray &block);

    bool isValid() const { return m_valid; }
    // In the order stored; a tag met again is left out.
    const QList<Entry> &entries() const { return m_entries; }

    // Bytes of one value of a TIFF field type; 0 for types TIFF does not define.
    static int typeSize(quint16 type);

private:
    bool read(const QByteArray &block);
    bool readEntry(const QByteArray &block, qint64 at, Entry *entry) const;

    bool m_valid = false;
    QList<Entry> m_entries;
};
