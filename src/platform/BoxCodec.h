#pragma once
// The stored form of box values: a compact tagged encoding of null, bools, ints, doubles (NaN and infinities
// included), strings, lists and maps. Functions and host objects cannot be stored.
#include "base/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace platform {

struct BoxCodec {
    // Nothing, with `error` set, for a value that cannot be stored.
    static std::optional<QByteArray> encode(const base::Value& value, QString* error);
    // Nothing, with `error` set, for bytes that are not a complete encoding.
    static std::optional<base::Value> decode(const QByteArray& bytes, QString* error);

    // Texts as stored: UTF-8, except that a lone surrogate (which scripts can make) is kept as its own three-byte
    // sequence instead of being lost, so every text comes back as it went in.
    static QByteArray textBytes(QStringView text);
    static QString textFromBytes(const char* bytes, qsizetype size);
};

} // namespace platform
