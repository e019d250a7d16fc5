#include "script/eval/Values.h"

QString IfNotValid::typeName() const {
    return QStringLiteral("IfNotValid");
}

base::Value IfNotValid::make() {
    return base::Value(base::Ref<base::HostObject>(new IfNotValid));
}

bool IfNotValid::is(const base::Value& v) {
    return v.isObject() && dynamic_cast<IfNotValid*>(v.asObject()) != nullptr;
}
