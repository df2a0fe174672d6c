#include "LMBinaryReader.h"

#include <QIODevice>

LMBinaryReader::LMBinaryReader(QIODevice *device, ByteOrder order)
    : m_device(device)
    , m_order(order)
{
    if (!m_device || !m_device->isReadable() || m_device->isSequential())
        m_ok = false;
    else
        m_size = m_device->size();
}

qint64 LMBinaryReader::pos() const
{
    return m_device ? m_device->pos() : 0;
}

qint64 LMBinaryReader::remaining() const
{
    if (!m_ok)
        return 0;
    return qMax<qint64>(0, m_size - m_device->pos());
}

bool LMBinaryReader::seek(qint64 position)
{
    if (!m_ok || position < 0 || position > m_size || !m_device->seek(position))
        m_ok = false;
    return m_ok;
}

bool LMBinaryReader::skip(qint64 count)
{
    if (!m_ok || count < 0 || count > remaining())
        m_ok = false;
    else
        seek(m_device->pos() + count);
    return m_ok;
}

bool LMBinaryReader::read(char *out, qint64 count)
{
    if (!m_ok || count < 0 || count > remaining() || m_device->read(out, count) != count)
        m_ok = false;
    return m_ok;
}

QByteArray LMBinaryReader::bytes(qint64 count)
{
    if (!m_ok || count < 0 || count > remaining()) {
        m_ok = false;
        return {};
    }
    QByteArray data(count, Qt::Uninitialized);
    if (!read(data.data(), count))
        return {};
    return data;
}

quint64 LMBinaryReader::fromBytes(const uchar *data, int size) const
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
        const int index = m_order == ByteOrder::BigEndian ? i : size - 1 - i;
        value = (value << 8) | data[index];
    }
    return value;
}

quint8 LMBinaryReader::u8()
{
    uchar data[1] = {0};
    return read(reinterpret_cast<char *>(data), 1) ? data[0] : 0;
}

quint16 LMBinaryReader::u16()
{
    uchar data[2];
    return read(reinterpret_cast<char *>(data), 2) ? quint16(fromBytes(data, 2)) : 0;
}

quint32 LMBinaryReader::u32()
{
    uchar data[4];
    return read(reinterpret_cast<char *>(data), 4) ? quint32(fromBytes(data, 4)) : 0;
}

quint64 LMBinaryReader::u64()
{
    uchar data[8];
    return read(reinterpret_cast<char *>(data), 8) ? fromBytes(data, 8) : 0;
}
