#pragma once

#include "LMCoding.h"
#include "LMKeyedArchiveFormat.h"

#include <QByteArray>
#include <QCborMap>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Reads a keyed archive without trusting it. Each decode call reads one key of the scope
// being read: the top scope, or that of the object whose initWithCoder is running.
// Whatever is wrong (undecodable data, an unknown version or class, a missing key, a
// value of the wrong type, nesting deeper than kMaxObjectDepth) decodes as the key's
// default: no object, 0, false, empty, the zero rectangle. Nothing throws.
class LMKeyedUnarchiver
{
public:
    explicit LMKeyedUnarchiver(const QByteArray &data);

    // The data is a keyed archive of a version this code reads.
    bool isValid() const { return m_valid; }
    bool containsValueForKey(const QString &key) const;

    // Made by the factory registered for the recorded class; null when there is none,
    // or when the value is not an object.
    std::shared_ptr<LMCoding> decodeObject(const QString &key);
    template<class T>
    std::shared_ptr<T> decodeObjectOfClass(const QString &key)
    {
        return std::dynamic_pointer_cast<T>(decodeObject(key));
    }

    // None when the key holds no array. Elements that cannot be decoded are null.
    std::optional<QList<std::shared_ptr<LMCoding>>> decodeObjectArray(const QString &key);
    template<class T>
    std::optional<QList<std::shared_ptr<T>>> decodeObjectArrayOfClass(const QString &key)
    {
        const auto objects = decodeObjectArray(key);
        if (!objects)
            return std::nullopt;
        QList<std::shared_ptr<T>> typed;
        typed.reserve(objects->size());
        for (const auto &object : *objects)
            typed.append(std::dynamic_pointer_cast<T>(object));
        return typed;
    }

    // Reads an object written by LMKeyedArchiver::encodeObjectWith: when the key holds
    // an object of className, runs body on its keys and answers true.
    using Body = std::function<void(LMKeyedUnarchiver &)>;
    bool decodeObjectWith(const QString &key, const QString &className, const Body &body);
    // Runs body for each element of the array that is an object of className, in order;
    // other elements are passed over and counted in passedOver. False when the key holds
    // no array.
    bool decodeObjectArrayWith(const QString &key, const QString &className, const Body &body,
                               qsizetype *passedOver = nullptr);

    double decodeDouble(const QString &key) const;
    qint64 decodeInt64(const QString &key) const;
    bool decodeBool(const QString &key) const;
    QString decodeString(const QString &key) const;
    QStringList decodeStringList(const QString &key) const;
    QByteArray decodeData(const QString &key) const;
    QRectF decodeRect(const QString &key) const;
    QSizeF decodeSize(const QString &key) const;

    // None when the key is missing or holds a value of another type. Numbers must be
    // finite; an integer is accepted as a double.
    std::optional<double> decodeDoubleIfPresent(const QString &key) const;
    std::optional<qint64> decodeInt64IfPresent(const QString &key) const;
    std::optional<bool> decodeBoolIfPresent(const QString &key) const;
    std::optional<QString> decodeStringIfPresent(const QString &key) const;
    std::optional<QStringList> decodeStringListIfPresent(const QString &key) const;
    std::optional<QColor> decodeColor(const QString &key) const;

    static std::shared_ptr<LMCoding> unarchiveObjectWithData(const QByteArray &data);
    template<class T>
    static std::shared_ptr<T> unarchiveObjectOfClassWithData(const QByteArray &data)
    {
        return std::dynamic_pointer_cast<T>(unarchiveObjectWithData(data));
    }
    // None when the data holds no archived array at its root.
    template<class T>
    static std::optional<QList<std::shared_ptr<T>>> unarchiveArrayOfClassWithData(const QByteArray &data)
    {
        LMKeyedUnarchiver unarchiver(data);
        return unarchiver.decodeObjectArrayOfClass<T>(LMKeyedArchiveFormat::kRootKey);
    }

private:
    QCborValue value(const QString &key) const;
    std::shared_ptr<LMCoding> objectFromValue(const QCborValue &value);
    bool runInObject(const QCborValue &value, const QString *className,
                     const std::function<void(const QString &)> &body);

    bool m_valid = false;
    QList<QCborMap> m_scopes;
};
