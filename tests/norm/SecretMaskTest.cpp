#include "norm/SecretMask.h"
#include "base/Json.h"
#include "base/TextForm.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each way people write a secret, in a log line, a message or a toast, masked by the one rule that logs and toasts
// share; what names no secret stays as it was.
TEST(SecretMaskTest, EveryWrittenFormOfASecretIsMasked) {
    const std::pair<QString, QString> cases[] = {
        {u"a=1&password=x1&password_pay=123456&confirm_token=t"_s,
         u"a=1&password=***&password_pay=***&confirm_token=***"_s},
        {u"?code=1234&access_token=abc"_s, u"?code=***&access_token=***"_s},
        {u"{\"code\":200,\"message\":\"ok\",\"token\":\"abc\"}"_s,
         u"{\"code\":200,\"message\":\"ok\",\"token\":\"***\"}"_s},
        {u"{\"code\": \"4321\", \"appSecret\": 7}"_s, u"{\"code\": \"***\", \"appSecret\": \"***\"}"_s},
        {u"{user: li, password: abc, page: 1}"_s, u"{user: li, password: ***, page: 1}"_s},
        {u"nothing secret here, code 200"_s, u"nothing secret here, code 200"_s},
        // Single quotes, as a script's source and its printed texts write maps.
        {u"{'password': 'secret-pw-123', 'token': 'tok-xyz'}"_s, u"{'password': \"***\", 'token': \"***\"}"_s},
        {u"var m = {'user': 'li', 'password': 'it\\'s'};"_s, u"var m = {'user': 'li', 'password': \"***\"};"_s},
        {u"{'code': '4321', 'code2': 200}"_s, u"{'code': \"***\", 'code2': 200}"_s},
        {u"print(\"{'password': 'pw-sq-2'}\")"_s, u"print(\"{'password': \"***\"}\")"_s},
        {u"login(account: a, password: 'pw')"_s, u"login(account: a, password: ***)"_s},
        {u"Authorization: Bearer tk-123.abc"_s, u"Authorization: ***"_s},
        {u"print('Authorization: Bearer tk-1')"_s, u"print('Authorization: ***')"_s},
        {u"headers {authorization: Basic QWxhZGRpbjpvcGVu}"_s, u"headers {authorization: ***}"_s},
        {u"sent with bearer eyJhbGciOi.x-y_z and more"_s, u"sent with bearer *** and more"_s},
        {u"password: colon-1"_s, u"password: ***"_s},
        {u"token:colon-2"_s, u"token:***"_s},
        {u"password = 'spaced-18'"_s, u"password = ***"_s},
        {u"password = \"dq-18\""_s, u"password = ***"_s},
        {u"passwd=plain-3 next"_s, u"passwd=*** next"_s},
        {u"secret = bare-4, page = 2"_s, u"secret = ***, page = 2"_s},
        {u"密码: cn-19"_s, u"密码: ***"_s},
        {u"登录密码：cn-20，请保管"_s, u"登录密码：***，请保管"_s},
        {u"口令=cn-21"_s, u"口令=***"_s},
        {u"令牌 = 'cn-22'"_s, u"令牌 = ***"_s},
        {u"Cookie: SESSION=ck-17; theme=dark"_s, u"Cookie: ***"_s},
        {u"Set-Cookie: sid=ck-18; Path=/; HttpOnly\r\nVary: x"_s, u"Set-Cookie: ***\r\nVary: x"_s},
        {u"{cookie: ck-23, sessionid: sid-24, apiKey: ak-25, api_key: ak-26, page: 1}"_s,
         u"{cookie: ***, sessionid: ***, apiKey: ***, api_key: ***, page: 1}"_s},
        {u"{\"X-Api-Key\": \"ak-27\", \"JSESSIONID\": \"sid-28\"}"_s,
         u"{\"X-Api-Key\": \"***\", \"JSESSIONID\": \"***\"}"_s},
        {u"GET http://user:up-25@shop.example/a failed"_s, u"GET http://user:***@shop.example/a failed"_s},
        {u"https://ghp-tok-29@git.example/x"_s, u"https://***@git.example/x"_s},
        {u"toast password: x-pass-77 token y-tok-88"_s, u"toast password: ***"_s},
        {u"--pwd=cli-30 --user=li"_s, u"--pwd=*** --user=li"_s},
        // A value ends where its map or call ends: the brace after it stays.
        {u"{pwd=brace-31}"_s, u"{pwd=***}"_s},
        {u"f(token=paren-32)"_s, u"f(token=***)"_s},
        {u"{'apiKey': 'sq-33'}"_s, u"{'apiKey': \"***\"}"_s},
        // Not secrets: comparisons, prose without a value, result codes, addresses without user information.
        {u"if (token == null) return;"_s, u"if (token == null) return;"_s},
        {u"密码错误，请重新输入"_s, u"密码错误，请重新输入"_s},
        {u"{code: 200, message: ok}"_s, u"{code: 200, message: ok}"_s},
        {u"http://shop.example/a?page=2"_s, u"http://shop.example/a?page=2"_s},
        {u"mail li@shop.example"_s, u"mail li@shop.example"_s},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(secretMask::maskText(in), out) << in.toStdString();
}

TEST(SecretMaskTest, MapKeysThatNameSecretsAreMasked) {
    const auto original = base::jsonDecode(QStringView(
        u"{\"cookie\":\"c\",\"sessionid\":\"s\",\"apiKey\":\"a\",\"api_key\":\"b\",\"密码\":\"p\",\"name\":\"n\"}"));
    EXPECT_EQ(base::textForm(secretMask::maskValue(original)),
              u"{cookie: ***, sessionid: ***, apiKey: ***, api_key: ***, 密码: ***, name: n}"_s);
}

TEST(SecretMaskTest, NestedValuesAreCopiedNotChanged) {
    const auto original = base::jsonDecode(
        QStringView(u"{\"code\":408,\"data\":[{\"password\":\"p\",\"refresh_token\":\"r\",\"n\":1}],\"code2\":\"c\"}"));
    const auto masked = secretMask::maskValue(original);
    EXPECT_EQ(base::textForm(masked), u"{code: 408, data: [{password: ***, refresh_token: ***, n: 1}], code2: c}"_s);
    EXPECT_EQ(base::textForm(original.get(u"data").at(0).get(u"password")), u"p"_s);
}

} // namespace
