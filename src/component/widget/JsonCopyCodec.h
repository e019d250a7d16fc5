#pragma once
// A "dynamic" key whose documents and copies hold their own deep copy, made of JSON values only, while scripts
// store and read the very object they hand over.
#include "engine/ConfigData.h"
#include "engine/KeyCodec.h"

struct JsonCopyCodec : KeyCodec<base::Value> {
    static base::Value read(const base::Value& v) { return ConfigDataDynamic::toJson(v); }
    static base::Value write(const base::Value& v) { return ConfigDataDynamic::toJson(v); }
    static base::Value copy(const base::Value& v) { return ConfigDataDynamic::toJson(v); }
};
