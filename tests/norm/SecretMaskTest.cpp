#include "norm/SecretMask.h"
#include "base/Json.h"
#include "base/TextForm.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(SecretMaskTest, Texts) {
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
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(secretMask::maskText(in), out) << in.toStdString();
}

TEST(SecretMaskTest, NestedValuesAreCopiedNotChanged) {
    const auto original = base::jsonDecode(
        QStringView(u"{\"code\":408,\"data\":[{\"password\":\"p\",\"refresh_token\":\"r\",\"n\":1}],\"code2\":\"c\"}"));
    const auto masked = secretMask::maskValue(original);
    EXPECT_EQ(base::textForm(masked), u"{code: 408, data: [{password: ***, refresh_token: ***, n: 1}], code2: c}"_s);
    EXPECT_EQ(base::textForm(original.get(u"data").at(0).get(u"password")), u"p"_s);
}

} // namespace
