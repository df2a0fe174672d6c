#pragma once

#include "LMPhotoFacts.h"

#include <QStringList>

class LMRichText;

// Tokens in braces filled in per photo: {filename}, {name} (no extension), {date} and
// {date:FORMAT} (Qt's date format), {camera}, {lens}, {iso}, {exposure}, {aperture},
// {focal}, {artist}, {copyright}, {width}, {height}, {counter} and {counter:N} (N digits,
// zero-padded). A token it does not know stays as typed.
class LMTextTokens
{
public:
    // The tokens offered in menus, as typed.
    static QStringList names();

    static QString expand(const QString &text, const LMPhotoFacts &facts, qint64 counter);
    // As expand, then every character that cannot stand in a file name (a separator, a
    // control character, ':' and the like) replaced by '_'.
    static QString expandForFileName(const QString &text, const LMPhotoFacts &facts, qint64 counter);
    // Each run's text expanded; a token must lie within one run of formats.
    static LMRichText expand(const LMRichText &text, const LMPhotoFacts &facts, qint64 counter);
    static bool hasTokens(const QString &text);
};
