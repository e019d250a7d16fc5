#include "script/eval/Values.h"

QString NoValue::typeName() const {
    return QStringLiteral("NoValue");
}

QString NoValue::textForm() const {
    return QStringLiteral("NoValue.blank");
}

const base::Value& NoValue::blank() {
    static const base::Value value(base::Ref<base::HostObject>(new NoValue));
    return value;
}

bool NoValue::isBlank(const base::Value& v) {
    return v.isObject() && dynamic_cast<NoValue*>(v.asObject()) != nullptr;
}

QString IfNotValid::typeName() const {
    return QStringLiteral("IfNotValid");
}

base::Value IfNotValid::make() {
    return base::Value(base::Ref<base::HostObject>(new IfNotValid));
}

bool IfNotValid::is(const base::Value& v) {
    return v.isObject() && dynamic_cast<IfNotValid*>(v.asObject()) != nullptr;
}

QString PendingValue::typeName() const {
    return QStringLiteral("Future<dynamic>");
}
