#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

// The user's stored settings (organisation "Tessivo", application "Lumora"), read and
// written on the main thread.
class LMUserDefaults
{
public:
    static LMUserDefaults &standardUserDefaults();

    // Empty when the key holds nothing.
    QByteArray dataForKey(const QString &key) const;
    void setData(const QString &key, const QByteArray &data);
    QString stringForKey(const QString &key) const;
    void setString(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    void remove(const QString &key);
    // Writes pending changes to disk; false when the settings file could not be written.
    bool sync();

    // Copies the value under key to a key of its own ("<key>.unreadable-<UTC time>",
    // made unique), so that stored data this version cannot read survives the next
    // write under key. Answers the backup key, or empty when key holds nothing.
    QString keepAsideUndecodable(const QString &key);

    // The file the settings live in.
    QString fileName() const;

private:
    LMUserDefaults();

    QSettings m_settings;
};
