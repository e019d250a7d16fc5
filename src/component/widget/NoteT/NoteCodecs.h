#pragma once
// Note keys whose scripts must pass the exact number kind: documents still read them from their text form.
#include "engine/KeyCodec.h"

struct NoteDoubleCodec : KeyCodec<std::optional<double>> {
    static std::optional<double> set(const base::Value& v) {
        if (v.isNull()) return std::nullopt;
        if (!v.isDouble()) throwValueTypeError(v, typeName());
        return v.toDouble();
    }
};

struct NoteIntCodec : KeyCodec<std::optional<std::int64_t>> {
    static std::optional<std::int64_t> set(const base::Value& v) {
        if (v.isNull()) return std::nullopt;
        if (!v.isInt()) throwValueTypeError(v, typeName());
        return v.toInt();
    }
};
