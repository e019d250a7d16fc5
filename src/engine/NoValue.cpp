/*
 * Names the two marker types and recognises the blank argument by its object type.
 */
#include "engine/NoValue.h"

using namespace Qt::Literals::StringLiterals;

QString NoValue::typeName() const {
    return u"NoValue"_s;
}

QString NoValue::textForm() const {
    return u"NoValue.blank"_s;
}

const base::Value& NoValue::blank() {
    // Built on first use, then shared by all callers.
    static const base::Value b(base::Ref<base::HostObject>(new NoValue));
    return b;
}

bool NoValue::isBlankObject(const base::Value& v) {
    return v.asObject<NoValue>() != nullptr;
}

QString EditMethodInstance::typeName() const {
    return u"EditMethodInstance"_s;
}
