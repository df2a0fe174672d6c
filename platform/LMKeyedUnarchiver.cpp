#include "LMKeyedUnarchiver.h"

#include "LMArchiveClassRegistry.h"

#include <QCborArray>
#include <QCborValue>
#include <QRgba64>
#include <cmath>

using namespace LMKeyedArchiveFormat;

namespace {

std::optional<double> finiteNumber(const QCborValue &value)
{
    double number = 0.0;
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isInteger())
        number = double(value.toInteger());
    else
        return std::nullopt;
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// The numbers of an array of exactly count finite numbers.
std::optional<QList<double>> finiteNumbers(const QCborValue &value, qsizetype count)
{
    if (!value.isArray())
        return std::nullopt;
    const QCborArray array = value.toArray();
    if (array.size() != count)
        return std::nullopt;
    QList<double> numbers;
    for (const QCborValue &item : array) {
        const auto number = finiteNumber(item);
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    return numbers;
}

} // namespace

LMKeyedUnarchiver::LMKeyedUnarchiver(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > kMaxDataSize)
        return;
    QCborParserError error;
    QCborValue archive;
    try {
        archive = QCborValue::fromCbor(data, &error);
    } catch (...) {
        return;
    }
    if (error.error != QCborError::NoError || !archive.isMap())
        return;
    const QCborMap map = archive.toMap();
    const QCborValue keys = map.value(kKeysField);
    if (map.value(kFormatField).toString() != kFormatName
        || map.value(kVersionField) != QCborValue(kVersion) || !keys.isMap())
        return;
    m_scopes.append(keys.toMap());
    m_valid = true;
}

bool LMKeyedUnarchiver::containsValueForKey(const QString &key) const
{
    return !m_scopes.isEmpty() && m_scopes.last().contains(key);
}

std::shared_ptr<LMCoding> LMKeyedUnarchiver::decodeObject(const QString &key)
{
    return objectFromValue(value(key));
}

std::optional<QList<std::shared_ptr<LMCoding>>> LMKeyedUnarchiver::decodeObjectArray(const QString &key)
{
    const QCborValue array = value(key);
    if (!array.isArray())
        return std::nullopt;
    QList<std::shared_ptr<LMCoding>> objects;
    for (const QCborValue &element : array.toArray())
        objects.append(objectFromValue(element));
    return objects;
}

bool LMKeyedUnarchiver::decodeObjectWith(const QString &key, const QString &className, const Body &body)
{
    return runInObject(value(key), &className, [&](const QString &) { body(*this); });
}

bool LMKeyedUnarchiver::decodeObjectArrayWith(const QString &key, const QString &className,
                                              const Body &body, qsizetype *passedOver)
{
    if (passedOver)
        *passedOver = 0;
    const QCborValue array = value(key);
    if (!array.isArray())
        return false;
    for (const QCborValue &element : array.toArray()) {
        if (!runInObject(element, &className, [&](const QString &) { body(*this); }) && passedOver)
            ++*passedOver;
    }
    return true;
}

double LMKeyedUnarchiver::decodeDouble(const QString &key) const
{
    return decodeDoubleIfPresent(key).value_or(0.0);
}

qint64 LMKeyedUnarchiver::decodeInt64(const QString &key) const
{
    return decodeInt64IfPresent(key).value_or(0);
}

bool LMKeyedUnarchiver::decodeBool(const QString &key) const
{
    return decodeBoolIfPresent(key).value_or(false);
}

QString LMKeyedUnarchiver::decodeString(const QString &key) const
{
    return decodeStringIfPresent(key).value_or(QString());
}

QStringList LMKeyedUnarchiver::decodeStringList(const QString &key) const
{
    return decodeStringListIfPresent(key).value_or(QStringList());
}

QByteArray LMKeyedUnarchiver::decodeData(const QString &key) const
{
    const QCborValue data = value(key);
    return data.isByteArray() ? data.toByteArray() : QByteArray();
}

QRectF LMKeyedUnarchiver::decodeRect(const QString &key) const
{
    const auto numbers = finiteNumbers(value(key), 4);
    if (!numbers)
        return QRectF(0.0, 0.0, 0.0, 0.0);
    return QRectF((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

QSizeF LMKeyedUnarchiver::decodeSize(const QString &key) const
{
    const auto numbers = finiteNumbers(value(key), 2);
    if (!numbers)
        return QSizeF(0.0, 0.0);
    return QSizeF((*numbers)[0], (*numbers)[1]);
}

std::optional<double> LMKeyedUnarchiver::decodeDoubleIfPresent(const QString &key) const
{
    return finiteNumber(value(key));
}

std::optional<qint64> LMKeyedUnarchiver::decodeInt64IfPresent(const QString &key) const
{
    const QCborValue number = value(key);
    if (!number.isInteger())
        return std::nullopt;
    return number.toInteger();
}

std::optional<bool> LMKeyedUnarchiver::decodeBoolIfPresent(const QString &key) const
{
    const QCborValue flag = value(key);
    if (!flag.isBool())
        return std::nullopt;
    return flag.toBool();
}

std::optional<QString> LMKeyedUnarchiver::decodeStringIfPresent(const QString &key) const
{
    const QCborValue text = value(key);
    if (!text.isString())
        return std::nullopt;
    return text.toString();
}

std::optional<QStringList> LMKeyedUnarchiver::decodeStringListIfPresent(const QString &key) const
{
    const QCborValue list = value(key);
    if (!list.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QCborValue &item : list.toArray()) {
        if (!item.isString())
            return std::nullopt;
        strings.append(item.toString());
    }
    return strings;
}

std::optional<QColor> LMKeyedUnarchiver::decodeColor(const QString &key) const
{
    const QCborValue color = value(key);
    if (!color.isArray() || color.toArray().size() != 4)
        return std::nullopt;
    quint16 channels[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QCborValue channel = color.toArray().at(i);
        if (!channel.isInteger() || channel.toInteger() < 0 || channel.toInteger() > 0xffff)
            return std::nullopt;
        channels[i] = quint16(channel.toInteger());
    }
    return QColor(QRgba64::fromRgba64(channels[0], channels[1], channels[2], channels[3]));
}

std::shared_ptr<LMCoding> LMKeyedUnarchiver::unarchiveObjectWithData(const QByteArray &data)
{
    LMKeyedUnarchiver unarchiver(data);
    return unarchiver.decodeObject(kRootKey);
}

QCborValue LMKeyedUnarchiver::value(const QString &key) const
{
    if (m_scopes.isEmpty())
        return QCborValue();
    return m_scopes.last().value(key);
}

std::shared_ptr<LMCoding> LMKeyedUnarchiver::objectFromValue(const QCborValue &value)
{
    std::shared_ptr<LMCoding> object;
    runInObject(value, nullptr, [&](const QString &className) {
        const LMArchiveClassRegistry::Factory factory =
            LMArchiveClassRegistry::instance().factory(className);
        if (factory)
            object = factory(*this);
    });
    return object;
}

// Enters the object's scope and runs body with its recorded class name, when value is
// an object (of className, when one is given) and the depth allows.
bool LMKeyedUnarchiver::runInObject(const QCborValue &value, const QString *className,
                                    const std::function<void(const QString &)> &body)
{
    if (!m_valid || !value.isMap() || m_scopes.size() > kMaxObjectDepth)
        return false;
    const QCborMap object = value.toMap();
    const QCborValue recordedClass = object.value(kClassField);
    const QCborValue keys = object.value(kKeysField);
    if (!recordedClass.isString() || !keys.isMap())
        return false;
    const QString name = recordedClass.toString();
    if (className && name != *className)
        return false;
    m_scopes.append(keys.toMap());
    bool finished = true;
    try {
        body(name);
    } catch (...) {
        finished = false;
    }
    m_scopes.removeLast();
    return finished;
}
