#pragma once
// The interpreter's own marker values. The unsupplied argument is the engine's NoValue, the pending result of a
// call the engine's PendingValue.
#include "base/Async.h"
#include "base/Value.h"
#include "engine/NoValue.h"
#include "engine/PendingValue.h"

#include <QtCore/QByteArray>

#include <optional>

// The value of a collection `if` without `else` whose condition is false; collections leave it out.
class IfNotValid final : public base::HostObject {
public:
    QString typeName() const override;
    static base::Value make();
    static bool is(const base::Value& v);
};

// Bytes as scripts hold them: a list of integers from 0 to 255.
base::Value byteListOf(const QByteArray& bytes);
// The bytes of such a list; none for any other value.
std::optional<QByteArray> bytesOfList(const base::Value& value);
