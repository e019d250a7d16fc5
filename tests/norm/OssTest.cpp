/*
 * Checks the Base64 and HMAC helpers, the signing of object storage requests, and the AliCloudOSS
 * client against a local development server. The signing tests need no network: a fixed date and
 * key must give signatures computed elsewhere. The OssTest cases start a server for each test
 * through normtest::ServerTest, run each coroutine to its end with runTask, and compare the result
 * with what the server received and what was logged. The last test starts the server as a separate
 * program and talks to it through the same client.
 */
#include "NormServer.h"
#include "base/Clock.h"
#include "norm/AliCloudOSS.h"
#include "norm/TqEncryptUtil.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::runTask;

namespace {

// 2024-03-05 08:03:09 UTC, a Tuesday.
constexpr std::int64_t kSignDateMs = 1'709'625'789'000;
// The same moment as kSignDateMs, in the form that the Date header and the signed text use.
const QString kDate = u"Tue, 05 Mar 2024 08:03:09 GMT"_s;

TEST(EncryptTest, Base64AndHmac) {
    EXPECT_EQ(TqEncryptUtil::encodeBase64(u"中文"_s), u"5Lit5paH"_s);
    EXPECT_EQ(TqEncryptUtil::decodeBase64(u"aGVsbG8="_s), u"hello"_s);
    // Bytes come back one character each, not decoded as UTF-8.
    EXPECT_EQ(TqEncryptUtil::decodeBase64(u"5Lit5paH"_s), QString::fromLatin1("\xE4\xB8\xAD\xE6\x96\x87"));
    EXPECT_THROW(TqEncryptUtil::decodeBase64(u"not base64!"_s), TqEncryptUtil::FormatError);
    // Seven characters lack the closing padding sign, and the decoder refuses them instead of
    // filling it in.
    EXPECT_THROW(TqEncryptUtil::decodeBase64(u"aGVsbG8"_s), TqEncryptUtil::FormatError);
    EXPECT_EQ(TqEncryptUtil::hmacSHA256AndBase64(u"key"_s, u"hello"_s),
              u"kwezuRXvtRcf8U2MtV+8x5jGwO8UVtZt7RpqpyOli3s="_s);
}

TEST(OssSigningTest, EndpointAndBucket) {
    const AliCloudOSS a(u"https://varn-bucket.oss-cn-shenzhen.aliyuncs.com/"_s, u"id"_s, u"s"_s);
    const AliCloudOSS b(u"https://varn-bucket.oss-cn-shenzhen.aliyuncs.com"_s, u"id"_s, u"s"_s);
    // The closing slash is dropped, so both spellings give one endpoint. The bucket is the first
    // label of the host name.
    EXPECT_EQ(a.endpoint, b.endpoint);
    EXPECT_EQ(a.bucket, u"varn-bucket"_s);
}

// Expected signatures computed with `openssl dgst -sha1 -hmac <secret> -binary | base64` over the strings below.
TEST(OssSigningTest, SignatureMatchesAnIndependentVector) {
    // timeGetGMT reads the current clock, so the override makes the date, and with it the
    // signature, repeatable.
    base::ManualClock clock(kSignDateMs);
    base::ClockOverride use(clock);
    EXPECT_EQ(AliCloudOSS::timeGetGMT(), kDate);

    const AliCloudOSS permanent(u"https://varn-bucket.oss-cn-shenzhen.aliyuncs.com"_s, u"id"_s,
                                QString::fromLatin1(normtest::kKeySecret));
    const auto readHeaders = permanent.ossHeaders(kDate, {});
    const QString read = permanent.stringToSign(u"get"_s, kDate, readHeaders, u"apps/a.json"_s);
    // The signed text is the method in capitals, an empty line, the content type, the date, the
    // x-oss headers and last the resource, which is the bucket and the key. A change to any part
    // or line break gives another signature.
    EXPECT_EQ(read, u"GET\n\napplication/json; charset=utf-8\n"_s + kDate + u"\nx-oss-date:"_s + kDate +
                        u"\n/varn-bucket/apps/a.json"_s);
    EXPECT_EQ(permanent.signature(read), u"RU2qpqMrwKLrmtANd8jaKYxLMxw="_s);

    // A client with a session token must also send and sign it, as the header
    // x-oss-security-token.
    const AliCloudOSS temporary(u"https://varn-bucket.oss-cn-shenzhen.aliyuncs.com"_s, u"id"_s,
                                QString::fromLatin1(normtest::kKeySecret), u"STS.tok"_s);
    const auto putHeaders = temporary.ossHeaders(
        kDate, base::Value::map({{u" x-oss-forbid-overwrite ", true}, {u"Content-Type", u"text/plain"}}));
    // Header names are trimmed and sorted, and only the x-oss ones are listed: the spaces around
    // forbid-overwrite go away and Content-Type is left out.
    EXPECT_EQ(AliCloudOSS::mapSortToList(putHeaders),
              (QStringList{u"x-oss-date"_s, u"x-oss-forbid-overwrite"_s, u"x-oss-security-token"_s}));
    const QString put = temporary.stringToSign(u"put"_s, kDate, putHeaders, u"up/b.txt"_s);
    EXPECT_EQ(temporary.signature(put), u"6knU9qe60R87z0fgjgv5X1NYPHU="_s);
}

class OssTest : public normtest::ServerTest {
protected:
    // Reads the address of the running server, so call it only after SetUp has started that
    // server.
    AliCloudOSS client() const {
        return AliCloudOSS(server.baseUrl(), QString::fromLatin1(normtest::kKeyId),
                           QString::fromLatin1(normtest::kKeySecret));
    }
};

TEST_F(OssTest, ReadsSignedObjectsAndTidiesPaths) {
    const auto oss = client();
    // The slashes at both ends must be gone before signing and sending; the server sees
    // /apps/a.json.
    const auto body = runTask(oss.getFile(u"/apps/a.json/"_s));
    EXPECT_EQ(base::textForm(body), u"{name: a, version: 1}"_s) << "a JSON object arrives decoded";
    const auto sent = server.received().back();
    EXPECT_EQ(sent.path, "/apps/a.json");
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
    // rfind with start 0 can match only at the beginning, so 0 means that the header starts with
    // the scheme and key id. The signature after it is not compared.
    EXPECT_EQ(sent.header("Authorization").rfind(std::string("OSS ") + normtest::kKeyId + ":", 0), 0u);
    EXPECT_TRUE(logTexts().isEmpty());
}

TEST_F(OssTest, MissingAndRefusedReads) {
    const auto missing = runTask(client().getFile(u"apps/none.json"_s));
    // A missing object gives null and one log line, whereas a refused one below gives null and no
    // line. Callers cannot tell the two apart by the result.
    EXPECT_TRUE(missing.isNull());
    ASSERT_EQ(logTexts().size(), 1);
    EXPECT_TRUE(logTexts().front().startsWith(u"oss request fail\n"_s));

    TqNorm::clearPrintLog();
    const AliCloudOSS wrongKey(server.baseUrl(), QString::fromLatin1(normtest::kKeyId), u"wrong"_s);
    EXPECT_TRUE(runTask(wrongKey.getFile(u"apps/a.json"_s)).isNull());
    EXPECT_TRUE(logTexts().isEmpty()) << "403 comes back silently";
}

TEST_F(OssTest, PutGetDeleteRoundTripRefusesOverwrite) {
    const auto oss = client();
    // Starts at -1 so that a progress callback that never runs fails the checks below; five bytes
    // sent must be reported as 5 of 5.
    std::int64_t mostSent = -1;
    std::int64_t total = -1;
    EXPECT_EQ(runTask(oss.putFileReInt(u"up/new.txt"_s, QByteArray("first"),
                                       [&](std::int64_t done, std::int64_t all) {
                                           mostSent = std::max(mostSent, done);
                                           total = std::max(total, all);
                                       })),
              200);
    EXPECT_EQ(mostSent, 5);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(server.received().back().header("x-oss-forbid-overwrite"), "true");
    // Uploads carry the forbid-overwrite header, so a second upload to the same key is answered
    // with 409 and the first content stays.
    EXPECT_EQ(runTask(oss.putFileReInt(u"up/new.txt"_s, QByteArray("second"))), 409);
    EXPECT_EQ(base::textForm(runTask(oss.getFile(u"up/new.txt"_s))), u"first"_s);
    EXPECT_EQ(runTask(oss.putFileReInt(u"apps/a.json"_s, QByteArray("{}"))), 409) << "fixture objects are kept too";
    EXPECT_TRUE(runTask(oss.delFile(u"/up/new.txt"_s)));
    EXPECT_TRUE(runTask(oss.getFile(u"up/new.txt"_s)).isNull());
    // Once deleted, the key is free again, so the same upload that gave 409 now succeeds.
    EXPECT_EQ(runTask(oss.putFileReInt(u"up/new.txt"_s, QByteArray("third"))), 200);

    const AliCloudOSS wrongKey(server.baseUrl(), QString::fromLatin1(normtest::kKeyId), u"wrong"_s);
    EXPECT_EQ(runTask(wrongKey.putFileReInt(u"up/x.txt"_s, QByteArray("x"))), 403);
    EXPECT_FALSE(runTask(wrongKey.delFile(u"up/new.txt"_s)));
}

TEST_F(OssTest, KeysWithAddressCharactersArriveWhole) {
    const auto oss = client();
    // In an address a space, #, ? and % have their own meaning, and %41 would decode to A. Each
    // key must be escaped on the way out so that the server's decoded path equals it exactly.
    for (const QString& key : {u"up/a b.txt"_s, u"up/#1?x=%41.txt"_s, u"up/图片.txt"_s}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(runTask(oss.putFileReInt(key, QByteArray("data"))), 200) << "signed over the key the store sees";
        EXPECT_EQ(server.received().back().path, "/" + key.toStdString());
        EXPECT_EQ(base::textForm(runTask(oss.getFile(key))), u"data"_s);
        EXPECT_TRUE(runTask(oss.delFile(key)));
        EXPECT_TRUE(runTask(oss.getFile(key)).isNull());
    }
}

TEST_F(OssTest, NoServerGivesStatusZero) {
    // The address is taken while the server still runs. After the stop nothing listens there, so
    // requests fail without any HTTP status: uploads give 0, deletes false and reads null.
    const QString gone = server.baseUrl();
    server.stop();
    const AliCloudOSS oss(gone, QString::fromLatin1(normtest::kKeyId), QString::fromLatin1(normtest::kKeySecret));
    EXPECT_EQ(runTask(oss.putFileReInt(u"up/x.txt"_s, QByteArray("x"))), 0);
    EXPECT_FALSE(runTask(oss.delFile(u"up/x.txt"_s)));
    EXPECT_TRUE(runTask(oss.getFile(u"apps/a.json"_s)).isNull());
}

// The status line of a request written byte for byte, as no URL class would send it.
QByteArray rawStatusLine(int port, const QByteArray& target) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!socket.waitForConnected(testsupport::kHangCapMs)) return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // The request asks the server to close the connection, which ends the wait. The second
    // condition still collects bytes that arrived before the close.
    while (socket.waitForReadyRead(testsupport::kHangCapMs) || socket.bytesAvailable())
        answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n"));
}

TEST_F(OssTest, ObjectKeysStayInsideTheFixtureFolder) {
    for (const QByteArray target : {"/../README.md", "/apps/%2E%2E/%2E%2E/etc/passwd", "/a/./b", "/api/../codes"})
        EXPECT_EQ(rawStatusLine(server.port(), target).mid(9, 3), target.startsWith("/api") ? "404" : "400")
            << target.toStdString();
}

TEST_F(OssTest, ApplicationDocumentsUnderTheBucketFolders) {
    const auto prod = runTask(client().getFile(u"TqCPEAPP/demo"_s, base::Value::map({{u"time", 1}})));
    // The quotes are still in the text, unlike in the decoded object of the first read test, whose
    // text form has none.
    EXPECT_TRUE(base::textForm(prod).contains(u"alias\": \"demo\""_s));
    const auto uat = runTask(client().getFile(u"TqCPEAPPDESGIN/demo"_s));
    // The same name under the other folder must give a different document.
    EXPECT_TRUE(base::textForm(uat).contains(u"demo-uat"_s));
}

TEST(DevServerProgramTest, ServesOnTheLoopbackUntilStopped) {
    QProcess program;
    // Port 0 lets the system choose a free port, so the real one has to be read from the program's
    // first output.
    program.start(QStringLiteral(DEVSERVER_PROGRAM),
                  {u"--port"_s, u"0"_s, u"--root"_s, testsupport::fixturesDir() + QStringLiteral("/devserver"),
                   u"--access-key-id"_s, QString::fromLatin1(normtest::kKeyId), u"--access-key-secret"_s,
                   QString::fromLatin1(normtest::kKeySecret)});
    ASSERT_TRUE(program.waitForStarted(testsupport::kHangCapMs));
    ASSERT_TRUE(program.waitForReadyRead(testsupport::kHangCapMs));
    const QString banner = QString::fromUtf8(program.readAllStandardOutput());
    const auto match = QRegularExpression(u"http://127\\.0\\.0\\.1:(\\d+)"_s).match(banner);
    ASSERT_TRUE(match.hasMatch()) << banner.toStdString();
    // The whole match is the address, port included, and serves as the client's endpoint.
    const AliCloudOSS oss(match.captured(0), QString::fromLatin1(normtest::kKeyId),
                          QString::fromLatin1(normtest::kKeySecret));
    EXPECT_EQ(base::textForm(runTask(oss.getFile(u"apps/a.json"_s))), u"{name: a, version: 1}"_s);
    // The program must protect the fixture objects just as the in-process server does.
    EXPECT_EQ(runTask(oss.putFileReInt(u"apps/a.json"_s, QByteArray("{}"))), 409);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(testsupport::kHangCapMs));
    // A request to terminate has to end the program normally with code 0, not kill it.
    EXPECT_EQ(program.exitCode(), 0);

    QProcess usage;
    usage.start(QStringLiteral(DEVSERVER_PROGRAM), {u"--port"_s, u"x"_s});
    ASSERT_TRUE(usage.waitForFinished(testsupport::kHangCapMs));
    // A port that is not a number is a usage error and exits with 2, apart from the 0 of a normal
    // stop.
    EXPECT_EQ(usage.exitCode(), 2);
}

} // namespace
