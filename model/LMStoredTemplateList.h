#pragma once

#include "LMUserDefaults.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The template list stored under key, read with decode (which answers none for data that
// holds no list and counts the entries it leaves out); empty when nothing is stored. Data
// that cannot be read, wholly or in part, is kept aside under a key of its own first,
// since the list is stored again at quit.
template <class List>
List lmReadStoredTemplateList(LMUserDefaults &defaults, const QString &key,
                              std::optional<List> (*decode)(const QByteArray &, qsizetype *))
{
    const QByteArray data = defaults.dataForKey(key);
    if (data.isEmpty())
        return {};
    qsizetype lost = 0;
    std::optional<List> stored = decode(data, &lost);
    if (!stored || lost > 0)
        defaults.keepAsideUndecodable(key);
    return stored ? std::move(*stored) : List();
}
