#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

// The keyed archive, encoded as CBOR:
//   archive: map { "format": "LMKeyedArchive", "version": 1, "keys": <scope> }
//   scope:   map { key: value, ... }
//   object:  map { "class": <archived class name>, "keys": <scope> }, or null for none
//   double, int64, bool, string, data: the CBOR value of that type
//   rect: [x, y, width, height]; size: [width, height]; both doubles
//   colour: [red, green, blue, alpha], integers 0 to 65535
//   array of objects: array of objects; string list: array of strings
// The convenience functions keep the root object or array under "root" in the top scope.
namespace LMKeyedArchiveFormat {
inline constexpr QLatin1StringView kFormatName("LMKeyedArchive");
inline constexpr qint64 kVersion = 1;
inline constexpr QLatin1StringView kRootKey("root");

inline constexpr QLatin1StringView kFormatField("format");
inline constexpr QLatin1StringView kVersionField("version");
inline constexpr QLatin1StringView kKeysField("keys");
inline constexpr QLatin1StringView kClassField("class");

// What the unarchiver accepts at most.
// Stored template lists are a few hundred kilobytes; parsing costs up to about 16
// bytes of memory per byte of input.
inline constexpr qsizetype kMaxDataSize = 16 * 1024 * 1024;
inline constexpr int kMaxObjectDepth = 32;
} // namespace LMKeyedArchiveFormat
