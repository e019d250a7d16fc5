#include "script/eval/ProvidedRoutines.h"

#include "component/staticConst/IconKeyCodec.h"
#include "script/lib/HostCall.h"
#include "script/lib/HostTable.h"

using base::Value;

namespace {

// The icon of a Material or Font Awesome name, as component properties hold it; null for any other value.
Value icon(script::CallContext&, const script::Args& a) {
    const std::optional<kit::IconData> data = iconDataFromJson(a[0]);
    return data ? IconValue::make(*data) : Value();
}

constexpr script::RoutineDef kProvided[] = {
    {"icon", "dynamic name", icon},
};

} // namespace

const StaticTable& providedRoutines() {
    static const StaticTable table = [] {
        StaticTable out;
        const auto& entries = script::varnRunTimeLib();
        for (const script::RoutineDef& def : kProvided) {
            const QString name = QString::fromLatin1(def.name);
            const Value* declared = script::HostTable::instance().find(name);
            const Value routine(base::Ref<base::Function>(
                new script::HostFunction(name, script::Signature(def.signature), def.sync, def.async)));
            if (!declared) {
                out.emplace_back(name, routine);
                continue;
            }
            for (const script::HostEntry& e : entries)
                if (e.value.identical(*declared)) out.emplace_back(e.name, routine);
        }
        return out;
    }();
    return table;
}
