#pragma once
// The stored form of box values: a compact tagged encoding of null, bools, ints, doubles (NaN and infinities
// included), strings, lists and maps. Functions and host objects cannot be stored.
#include "base/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace platform {

struct BoxCodec {
    // Nothing, with `error` set, for a value that cannot be stored.
    static std::optional<QByteArray> encode(const base::Value& value, QString* error);
    // Nothing, with `error` set, for bytes that are not a complete encoding.
    static std::optional<base::Value> decode(const QByteArray& bytes, QString* error);
};

} // namespace platform
