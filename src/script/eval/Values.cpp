/*
 * Provides a marker object known by its class, and converts bytes to and from script lists of
 * integers.
 */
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

base::Value byteListOf(const QByteArray& bytes) {
    std::vector<base::Value> items;
    items.reserve(static_cast<std::size_t>(bytes.size()));
    for (const char byte : bytes)
        items.emplace_back(static_cast<int>(static_cast<unsigned char>(byte)));
    return base::Value(base::makeRef<base::List>(std::move(items)));
}

std::optional<QByteArray> bytesOfList(const base::Value& value) {
    const base::List* list = value.asList();
    if (!list) return std::nullopt;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(list->size()));
    for (const base::Value& item : *list) {
        // One unfit item rejects the whole list. The range is checked before narrowing, which
        // would turn 256 into 0. An empty list gives empty bytes, not none.
        if (!item.isInt() || item.toInt() < 0 || item.toInt() > 255) return std::nullopt;
        bytes.append(static_cast<char>(item.toInt()));
    }
    return bytes;
}
