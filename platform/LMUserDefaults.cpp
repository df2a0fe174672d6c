#include "LMUserDefaults.h"

#include <QDateTime>

LMUserDefaults &LMUserDefaults::standardUserDefaults()
{
    static LMUserDefaults defaults;
    return defaults;
}

LMUserDefaults::LMUserDefaults()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessivo"),
                 QStringLiteral("Lumora"))
{
}

QByteArray LMUserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    return value.canConvert<QByteArray>() ? value.toByteArray() : QByteArray();
}

void LMUserDefaults::setData(const QString &key, const QByteArray &data)
{
    m_settings.setValue(key, data);
}

QString LMUserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    return value.canConvert<QString>() ? value.toString() : QString();
}

void LMUserDefaults::setString(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
}

bool LMUserDefaults::contains(const QString &key) const
{
    return m_settings.contains(key);
}

void LMUserDefaults::remove(const QString &key)
{
    m_settings.remove(key);
}

bool LMUserDefaults::sync()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

QString LMUserDefaults::keepAsideUndecodable(const QString &key)
{
    if (!m_settings.contains(key))
        return QString();
    const QString stem = key + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString backupKey = stem;
    for (int n = 2; m_settings.contains(backupKey); ++n)
        backupKey = stem + QLatin1Char('-') + QString::number(n);
    m_settings.setValue(backupKey, m_settings.value(key));
    return backupKey;
}

QString LMUserDefaults::fileName() const
{
    return m_settings.fileName();
}
