#pragma once

#include "LMImageWaterTemplateItem.h"

#include <QObject>

class LMUserDefaults;

// The image template list and where it lives: the list's keyed archive under
// kLMImageWaterTemplateData in the user defaults, the pictures as copies in the template
// folder. Stored data that cannot be read is kept aside under a key of its own before
// the list is written again. Changes of the list stay in memory until save().
class LMImageTemplateStore : public QObject
{
    Q_OBJECT

public:
    explicit LMImageTemplateStore(LMUserDefaults &defaults, QObject *parent = nullptr);
    // On the standard user defaults.
    explicit LMImageTemplateStore(QObject *parent = nullptr);

    // Replaces the list with the stored one; an empty list when nothing is stored.
    void load();
    // Writes the list under its key (the caller syncs the defaults).
    void save() const;

    const LMImageWaterTemplateList &templates() const { return m_templates; }
    qsizetype count() const { return m_templates.size(); }
    // Copies the picture file into the template folder under a free name and appends a
    // template for the copy; without the folder, or when the copy fails, the template
    // refers to the file where it is.
    void addTemplate(const QString &picturePath);
    // Removes the template and, when it lies in the template folder, its file; false,
    // keeping the template, out of range or when that file cannot be removed. A file
    // elsewhere (the user's own picture) is never touched.
    bool removeTemplate(qsizetype index);

    // Removes the folder of the copies applied templates use (at termination); a link
    // there is removed itself, never what it points to.
    static void removeTemporaryFolder();

signals:
    void changed();

private:
    static bool removeTemplateFile(const QString &path);

    LMUserDefaults &m_defaults;
    LMImageWaterTemplateList m_templates;
};
