#pragma once
// A typed password stays in memory for the sign-in scripts and for copies; saved documents never carry it.
#include "base/Value.h"

inline base::Value withoutHiddenText(base::Value json, bool hidden) {
    if (hidden && json.isMap()) json.asMap()->insert(QStringLiteral("data"), base::Value(QString()));
    return json;
}
