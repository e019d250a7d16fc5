#pragma once
// The safe-mode failure result of a request.
#include "base/Value.h"

#include <cstdint>
#include <optional>

class HttpRequestData : public base::HostObject {
public:
    std::optional<std::int64_t> code;
    std::optional<QString> message;
    std::optional<QString> requestId;
    std::optional<std::int64_t> time;
    base::Value data;

    // {"code", "message", "data", "requestId", "time"}.
    base::Value toJson() const;

    QString typeName() const override { return QStringLiteral("HttpRequestData"); }
    QString textForm() const override;
    std::optional<base::Value> jsonForm() const override { return toJson(); }
};
