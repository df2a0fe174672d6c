#pragma once

#include "LMTextWaterTemplate.h"

#include <QObject>

class LMUserDefaults;

// The text template list and where it lives between runs: the keyed archive of the list
// under kLMTextWaterTemplateData in the user defaults. Stored data that cannot be read,
// wholly or in part, is kept aside under a key of its own before the list is written
// again. Changes stay in memory until save().
class LMTextTemplateStore : public QObject
{
    Q_OBJECT

public:
    explicit LMTextTemplateStore(LMUserDefaults &defaults, QObject *parent = nullptr);
    // On the standard user defaults.
    explicit LMTextTemplateStore(QObject *parent = nullptr);

    // Replaces the list with the stored one; an empty list when nothing is stored.
    void load();
    // Writes the list under its key (the caller syncs the defaults).
    void save() const;

    const LMTextWaterTemplateList &templates() const { return m_templates; }
    qsizetype count() const { return m_templates.size(); }
    // Appends a clone of the watermark with the nominal size of the photo file it lies
    // on (0 by 0 when the file cannot be read).
    void addTemplate(const LMTextWatermarkItem &watermark, const QString &photoPath);
    // False out of range.
    bool removeTemplate(qsizetype index);

signals:
    void changed();

private:
    LMUserDefaults &m_defaults;
    LMTextWaterTemplateList m_templates;
};
