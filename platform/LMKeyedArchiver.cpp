/*
 * Builds the archive as a tree of CBOR maps in memory and turns it into bytes only in
 * encodedData(). m_scopes is a stack of the maps being filled: the first is the top scope, the
 * last belongs to the object being encoded. Encoding an object pushes a map, lets the object write
 * its keys through this same archiver, then pops the map and stores it in the enclosing scope.
 */
#include "LMKeyedArchiver.h"

#include <QRgba64>

using namespace LMKeyedArchiveFormat;

// The top scope exists from the start, because insert() and encodedData() both rely on a stack
// that is not empty.
LMKeyedArchiver::LMKeyedArchiver()
    : m_scopes{QCborMap()}
{
}

void LMKeyedArchiver::encodeObject(const QString &key, const LMCoding *object)
{
    // The argument is evaluated first, so the object's own scope is already popped when insert()
    // runs and the key lands in the enclosing scope.
    insert(key, objectValue(object));
}

void LMKeyedArchiver::encodeObjectWith(const QString &key, const QString &className, const Body &body)
{
    insert(key, objectValueWith(className, [&] { body(*this); }));
}

void LMKeyedArchiver::encodeObjectArrayWith(const QString &key, const QString &className,
                                            qsizetype count, const ElementBody &body)
{
    QCborArray array;
    // Each element gets a scope of its own, so the same keys can repeat from one to the next. A
    // count of 0 stores an empty array.
    for (qsizetype i = 0; i < count; ++i)
        array.append(objectValueWith(className, [&] { body(*this, i); }));
    insert(key, array);
}

void LMKeyedArchiver::encodeDouble(const QString &key, double value)
{
    insert(key, QCborValue(value));
}

void LMKeyedArchiver::encodeInt64(const QString &key, qint64 value)
{
    insert(key, QCborValue(value));
}

void LMKeyedArchiver::encodeBool(const QString &key, bool value)
{
    insert(key, QCborValue(value));
}

void LMKeyedArchiver::encodeString(const QString &key, const QString &value)
{
    insert(key, QCborValue(value));
}

void LMKeyedArchiver::encodeStringList(const QString &key, const QStringList &value)
{
    QCborArray array;
    for (const QString &item : value)
        array.append(item);
    insert(key, array);
}

void LMKeyedArchiver::encodeData(const QString &key, const QByteArray &value)
{
    insert(key, QCborValue(value));
}

void LMKeyedArchiver::encodeRect(const QString &key, const QRectF &rect)
{
    insert(key, QCborArray{rect.x(), rect.y(), rect.width(), rect.height()});
}

void LMKeyedArchiver::encodeSize(const QString &key, const QSizeF &size)
{
    insert(key, QCborArray{size.width(), size.height()});
}

void LMKeyedArchiver::encodeColor(const QString &key, const QColor &color)
{
    // 16 bits per channel: opaque red is stored as [65535, 0, 0, 65535].
    const QRgba64 rgba = color.toRgb().rgba64();
    insert(key, QCborArray{rgba.red(), rgba.green(), rgba.blue(), rgba.alpha()});
}

QByteArray LMKeyedArchiver::encodedData() const
{
    QCborMap archive;
    archive.insert(kFormatField, kFormatName);
    archive.insert(kVersionField, kVersion);
    // Only the top scope is taken, so an object whose body is still running is not included.
    archive.insert(kKeysField, m_scopes.first());
    return archive.toCborValue().toCbor();
}

QByteArray LMKeyedArchiver::archivedDataWithRootObject(const LMCoding &root)
{
    LMKeyedArchiver archiver;
    archiver.encodeObject(kRootKey, &root);
    return archiver.encodedData();
}

QCborValue LMKeyedArchiver::objectValue(const LMCoding *object)
{
    if (!object)
        return QCborValue(nullptr);
    // This recurses through nested objects and keeps no record of those already written: an object
    // reached by two paths is stored in full twice, and the objects must not form a cycle.
    return objectValueWith(object->archiveClassName(), [&] { object->encodeWithCoder(*this); });
}

QCborValue LMKeyedArchiver::objectValueWith(const QString &className, const std::function<void()> &body)
{
    // The body must leave the stack as it found it, since takeLast() below takes whatever map is
    // on top as this object's keys.
    m_scopes.append(QCborMap());
    body();
    QCborMap object;
    object.insert(kClassField, className);
    object.insert(kKeysField, m_scopes.takeLast());
    return object;
}

void LMKeyedArchiver::insert(const QString &key, const QCborValue &value)
{
    // A key used twice in one scope keeps the later value.
    m_scopes.last().insert(key, value);
}
