/*
 * Gives an HTTP response two readings: as text it is the body alone, as JSON a map with status
 * code and message beside the body.
 */
#include "norm/HttpResponse.h"

#include "base/TextForm.h"

QString HttpResponse::textForm() const {
    return base::textForm(response.data);
}

std::optional<base::Value> HttpResponse::jsonForm() const {
    return base::Value::map(
        {{u"statusCode", response.status}, {u"statusMessage", response.statusMessage}, {u"data", response.data}});
}

base::Value HttpResponse::wrap(platform::http::Response response) {
    return base::Value(base::Ref<base::HostObject>(base::makeRef<HttpResponse>(std::move(response))));
}
