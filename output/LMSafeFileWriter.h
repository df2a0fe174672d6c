#pragma once

#include <QString>
#include <functional>

class QIODevice;

// Writes one output file without ever replacing anything: the data goes into a hidden
// temporary file in the target folder, is flushed to disk, and is then linked in under
// its final name only if that name is still free. Whatever fails, no partial file is
// left under a final name, and the temporary file is removed.
class LMSafeFileWriter
{
public:
    enum class Placed { Done, NameTaken, Failed };

    explicit LMSafeFileWriter(const QString &folder);
    ~LMSafeFileWriter();
    LMSafeFileWriter(const LMSafeFileWriter &) = delete;
    LMSafeFileWriter &operator=(const LMSafeFileWriter &) = delete;

    // Creates the temporary file and lets write fill it; false when the file cannot be
    // made, write fails, or the data cannot be flushed to disk. edit, when given, may then
    // change the closed file by its path before it is synced.
    bool write(const std::function<bool(QIODevice *)> &write,
               const std::function<void(const QString &tempPath)> &edit = {});
    // Puts the written file at folder/name; NameTaken when something is there already.
    Placed place(const QString &name);

    QString tempPath() const { return m_tempPath; }
    QString errorString() const { return m_error; }

private:
    void discard();

    QString m_folder;
    QString m_tempPath;
    QString m_error;
};
