#pragma once

#include "LMCoding.h"
#include "LMKeyedArchiveFormat.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Writes a keyed archive. Each encode call stores one value under a key of the scope
// being written: the top scope, or that of the object whose encodeWithCoder is running.
class LMKeyedArchiver
{
public:
    LMKeyedArchiver();

    // A null object is recorded as "none".
    void encodeObject(const QString &key, const LMCoding *object);
    // Any list of pointers (raw, shared or unique); null entries are recorded as "none".
    template<class List>
    void encodeObjectArray(const QString &key, const List &objects)
    {
        QCborArray array;
        for (const auto &object : objects)
            array.append(objectValue(std::to_address(object)));
        insert(key, array);
    }

    // An object that is not an LMCoding (a value type): body writes its keys.
    using Body = std::function<void(LMKeyedArchiver &)>;
    void encodeObjectWith(const QString &key, const QString &className, const Body &body);
    // count such objects of one class; body writes the keys of element i.
    using ElementBody = std::function<void(LMKeyedArchiver &, qsizetype)>;
    void encodeObjectArrayWith(const QString &key, const QString &className, qsizetype count,
                               const ElementBody &body);

    void encodeDouble(const QString &key, double value);
    void encodeInt64(const QString &key, qint64 value);
    void encodeBool(const QString &key, bool value);
    void encodeString(const QString &key, const QString &value);
    void encodeStringList(const QString &key, const QStringList &value);
    void encodeData(const QString &key, const QByteArray &value);
    void encodeRect(const QString &key, const QRectF &rect);
    void encodeSize(const QString &key, const QSizeF &size);
    // Stored as 16-bit RGBA; colours of other specs are converted to RGB.
    void encodeColor(const QString &key, const QColor &color);

    // The archive of everything encoded into the top scope so far.
    QByteArray encodedData() const;

    static QByteArray archivedDataWithRootObject(const LMCoding &root);
    template<class List>
    static QByteArray archivedDataWithRootArray(const List &objects)
    {
        LMKeyedArchiver archiver;
        archiver.encodeObjectArray(LMKeyedArchiveFormat::kRootKey, objects);
        return archiver.encodedData();
    }

private:
    QCborValue objectValue(const LMCoding *object);
    QCborValue objectValueWith(const QString &className, const std::function<void()> &body);
    void insert(const QString &key, const QCborValue &value);

    QList<QCborMap> m_scopes;
};
