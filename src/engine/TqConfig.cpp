/*
 * Reads and writes three engine settings through one pair of helpers over the shared application
 * cache. The helpers carry the check for an unopened cache, so the typed accessors deal only with
 * conversion and with absent values.
 */
#include "engine/TqConfig.h"

#include "engine/VarnInit.h"
#include "platform/Box.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {
const QString kAlwaysReload = u"varn_appJumpsAlwaysReload"_s;
const QString kOrganizationKey = u"varn_organizationKey"_s;
const QString kOrganizationUserId = u"varn_organizationUserId"_s;

// An unopened cache reads as null, which each getter turns into its own absent value.
Value read(const QString& key) {
    return EngineStatics::appCache ? EngineStatics::appCache->get(key) : Value();
}

platform::Status write(const QString& key, const Value& value) {
    if (!EngineStatics::appCache) return platform::Status::failure(u"引擎存储尚未打开"_s);
    return EngineStatics::appCache->put(key, value);
}
} // namespace

bool TqConfig::appJumpsAlwaysReload() {
    return read(kAlwaysReload).toBool(false);
}

platform::Status TqConfig::setAppJumpsAlwaysReload(bool value) {
    return write(kAlwaysReload, value);
}

std::optional<QString> TqConfig::organizationKey() {
    const Value v = read(kOrganizationKey);
    // A stored value of another type counts as absent instead of being converted.
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

platform::Status TqConfig::setOrganizationKey(const std::optional<QString>& value) {
    // An absent value is written as null, which the getter reads back as absent.
    return write(kOrganizationKey, value ? Value(*value) : Value());
}

std::optional<std::int64_t> TqConfig::organizationUserId() {
    const Value v = read(kOrganizationUserId);
    return v.isInt() ? std::optional<std::int64_t>(v.toInt()) : std::nullopt;
}

platform::Status TqConfig::setOrganizationUserId(std::optional<std::int64_t> value) {
    return write(kOrganizationUserId, value ? Value(*value) : Value());
}
