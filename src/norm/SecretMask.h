#pragma once
// Hides secret values before anything reaches the in-app log, which anyone at the machine can open.
#include "base/Value.h"

#include <QtCore/QString>

namespace secretMask {

inline constexpr char16_t kMask[] = u"***";

// True for keys whose values are secrets: password, code, password_pay, confirm_token, tokens and keys named like
// a secret. A "code" holding an integer is a result code, not a verification code, and stays visible.
bool isSecretEntry(QStringView key, const base::Value& value);
// A deep copy of maps and lists with secret entries replaced; texts are masked as by maskText; other values as
// they are.
base::Value maskValue(const base::Value& value);
// Masks key=value pairs (query and form text), "key":"value" and 'key': 'value' pairs (JSON text, scripts'
// source) and key: value pairs (text forms of maps, named arguments) of secret keys, authorization headers and
// bearer tokens, and every configured secret value.
QString maskText(QString text);

} // namespace secretMask
