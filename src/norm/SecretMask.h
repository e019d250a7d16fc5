#pragma once
// Hides secret values before anything reaches the in-app log, which anyone at the machine can open.
#include "base/Value.h"

#include <QtCore/QString>

namespace secretMask {

inline constexpr char16_t kMask[] = u"***";

// True for keys whose values are secrets: code and every key that contains password, passwd, pwd, secret, token,
// authorization, credential, cookie, sessionid, apiKey or api_key (any case) or 密码, 口令 or 令牌. A "code" holding
// an integer is a result code, not a verification code, and stays visible.
bool isSecretEntry(QStringView key, const base::Value& value);
// A deep copy of maps and lists with secret entries replaced; texts are masked as by maskText; other values as
// they are.
base::Value maskValue(const base::Value& value);
// The one rule for text that is logged or shown: the value after a secret key written as key: value, key = value or
// key=value, the key bare or quoted, the value bare or quoted (a Cookie, Set-Cookie or Authorization header to the
// end of its line), bearer tokens, the user information of addresses (scheme://user:***@host) and every
// configured secret value.
QString maskText(QString text);

} // namespace secretMask
