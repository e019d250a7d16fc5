#pragma once
// A response of the HTTP client as a value, for callers that take the raw response.
#include "base/Value.h"
#include "platform/HttpTypes.h"

class HttpResponse : public base::HostObject {
public:
    explicit HttpResponse(platform::http::Response response)
        : response(std::move(response)) {}

    platform::http::Response response;

    QString typeName() const override { return QStringLiteral("Response"); }
    QString textForm() const override;
    // {"statusCode", "statusMessage", "data"}.
    std::optional<base::Value> jsonForm() const override;

    static base::Value wrap(platform::http::Response response);
};
