#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Bounds-checked reading of binary headers and data from a random-access device. Every
// read is checked against the bytes that are left; the first failed read makes ok()
// false for good and later reads return zeros, so a parser can read a whole structure
// and check ok() once.
class LMBinaryReader
{
public:
    enum class ByteOrder { BigEndian, LittleEndian };

    LMBinaryReader(QIODevice *device, ByteOrder order);

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    void setByteOrder(ByteOrder order) { m_order = order; }

    qint64 pos() const;
    qint64 remaining() const;
    bool seek(qint64 position);
    bool skip(qint64 count);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    quint64 u64();

    // count bytes, or an empty array (and ok() false) when fewer are left.
    QByteArray bytes(qint64 count);
    // Fills out with count bytes; false (and ok() false) when fewer are left.
    bool read(char *out, qint64 count);

private:
    quint64 fromBytes(const uchar *data, int size) const;

    QIODevice *m_device;
    ByteOrder m_order;
    qint64 m_size = 0;
    bool m_ok = true;
};
