/*
 * Turns a failure result into a map value and derives its text from that same map, so both forms
 * show the same entries.
 */
#include "norm/HttpRequestData.h"

#include "base/TextForm.h"

namespace {
// An absent field becomes null, so its key stays.
template <typename T> base::Value orNull(const std::optional<T>& v) {
    return v ? base::Value(*v) : base::Value();
}
} // namespace

base::Value HttpRequestData::toJson() const {
    return base::Value::map({{u"code", orNull(code)},
                             {u"message", orNull(message)},
                             {u"data", data},
                             {u"requestId", orNull(requestId)},
                             {u"time", orNull(time)}});
}

QString HttpRequestData::textForm() const {
    return base::textForm(toJson());
}
