// The personal centre's code scanner and the push-settings entry, through their host messages.
#include "DevServer.h"

#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/HostStart.h"
#include "host/services/QoVarn.h"
#include "host/uitls/CodeScanner.h"
#include "norm/NormUi.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// Answers every scan with the text it was built with and never waits, so a test decides what the
// device has "seen".
class FixedScanner final : public CodeScannerDevice {
public:
    explicit FixedScanner(QString text)
        : text_(std::move(text)) {}
    QCoro::Task<QString> scan() override { co_return text_; }

private:
    QString text_;
};

// Renders the text as a QR code of at least 240 by 240 pixels with a quiet margin around it. UTF-8
// is set explicitly so that Chinese text survives the round trip.
QImage qrImage(const QString& text) {
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .setMargin(4)
                                      .encode(text.toStdWString(), 240, 240);
    // Gives one byte per pixel, 0 for dark and 255 for light, which is just what Format_Grayscale8
    // holds.
    const auto m = ZXing::ToMatrix<std::uint8_t>(bits);
    QImage image(m.width(), m.height(), QImage::Format_Grayscale8);
    // Copied row by row because QImage pads each line to a multiple of four bytes while the matrix
    // has no padding: a width of 241 takes 244 bytes in the image, and a single copy would slant
    // the picture.
    for (int y = 0; y < m.height(); ++y)
        std::memcpy(image.scanLine(y), m.data() + y * m.width(), size_t(m.width()));
    return image;
}

class CodeScanner : public ::testing::Test {
protected:
    // The order counts: the server is started before its address goes into the settings, and the
    // settings are installed before the services are set up. The recording handler is put into the
    // table after the registration, so that it is the last one stored under its name.
    void SetUp() override {
        devserver::Config config;
        config.root = testsupport::fixturesDir() + u"/devserver"_s;
        server = std::make_unique<devserver::DevServer>(config);
        ASSERT_TRUE(server->start());
        platform::Settings s;
        s.set(QString::fromLatin1(platform::keys::bucketBaseUrl), server->baseUrl() + u'/');
        platform::installSettings(s);
        ServiceLocator::reset();
        // The sink holds a pointer to this fixture, so the earlier sink is kept and put back in
        // TearDown before the fixture is destroyed.
        previousSink = VarnToast::setSink([this](const ToastRequest& t) { toasts << t.text; });
        initServices();
        QoVarn::it().varnRegisterCallback();
        // Stands in for the application loader: it keeps the message and answers null, so tests
        // can read what would have been opened.
        QoVarn::it().table[u"wm_varn_loadapp"_s] = [this](Value m) -> QCoro::Task<Value> {
            loads.push_back(m);
            co_return Value();
        };
    }
    // The scanner, the sink, the services and the settings outlive a single test, so each is put
    // back here; a scanner left over would break the test that expects none.
    void TearDown() override {
        codeScannerDevice().reset();
        VarnToast::setSink(previousSink);
        ServiceLocator::reset();
        platform::installSettings(platform::Settings());
    }
    // Installs a new scanner for this text, then sends the same message the page would. The
    // scanner stays installed until it is replaced or the test ends.
    Value scan(const QString& text) {
        codeScannerDevice() = std::make_shared<FixedScanner>(text);
        return send(u"wm_personal_center_scan"_s);
    }
    // Wraps the name as the "msg" field of a host message and runs the coroutine to its end, so
    // toasts and loads can be checked right after the call.
    Value send(const QString& msg) { return runTask(QoVarn::it().varnCallback({Value::map({{u"msg"_s, msg}})})); }

    std::unique_ptr<devserver::DevServer> server;
    QStringList toasts;
    std::vector<Value> loads;
    VarnToast::Sink previousSink;
    RecordingNormUi ui;
    // Declared after ui, which it refers to: members are destroyed in reverse order, so the
    // override goes before the object it points to.
    NormUiOverride installed{ui};
};

// Uses send() and not scan(), since scan() would install a scanner and hide the case of a desktop
// without one.
TEST_F(CodeScanner, DesktopWithoutScannerAndPushSettingsTellTheUser) {
    EXPECT_TRUE(send(u"wm_personal_center_scan"_s).isNull());
    EXPECT_TRUE(send(u"wm_push_config"_s).isNull());
    EXPECT_EQ(toasts, (QStringList{u"该设备暂不支持扫码!"_s, u"消息推送只能在手机APP里设置"_s}));
}

// Five codes are scanned but only types 1 and 2 lead to a load. An unknown type, a JSON array and
// plain text are passed over without a toast.
TEST_F(CodeScanner, DeviceCodesOpenTheDeviceApplications) {
    scan(u"{\"type\": 1, \"sn\": \"A1\"}"_s);
    scan(u"{\"type\": 2, \"access_token\": \"tok\", \"x\": 1}"_s);
    scan(u"{\"type\": 3}"_s);
    scan(u"[1, 2]"_s);
    scan(u"plain words"_s);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].get(u"appName"), Value(u"门店设备管理"_s));
    EXPECT_EQ(loads[0].get(u"initPage"), Value(u"/add_edit/"_s));
    EXPECT_EQ(loads[0].get(u"arguments").get(u"type"), Value(1));
    EXPECT_EQ(loads[0].get(u"arguments").get(u"goType"), Value(2));
    EXPECT_EQ(loads[0].get(u"arguments").get(u"params").get(u"sn"), Value(u"A1"_s));
    EXPECT_EQ(loads[1].get(u"appName"), Value(u"收银机登录"_s));
    EXPECT_EQ(loads[1].get(u"initPage"), Value(u"/login/"_s));
    EXPECT_EQ(loads[1].get(u"arguments").get(u"params").get(u"access_token"), Value(u"tok"_s));
    // Only the token is handed on; the extra field "x" of the code is dropped.
    EXPECT_TRUE(loads[1].get(u"arguments").get(u"params").get(u"x").isNull());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(CodeScanner, ApplicationAddressesNameTheirApplicationInTips) {
    const QString b = server->baseUrl();
    // The scanner's own tip comes last; the application loader may have shown its reason before it.
    struct Case {
        QString code;
        // Empty when the scan must show no toast at all.
        std::optional<QString> tip;
    };
    // The query with "noappKey=1" contains the text "appKey=1", so a search for the bare text
    // would find a key where there is none.
    const std::vector<Case> cases{
        // Relative keys lie in the bucket and are named by their last segment.
        {b + u"/varn?appKey=TqCPEAPP/broken"_s, u"加载 broken 失败"_s},
        {b + u"/varn?appKey=TqCPEAPP/notApp"_s, u"解析 notApp 失败"_s},
        // Full addresses are the platform's own, named "瓦恩应用".
        {b + u"/varn?appKey="_s + b + u"/TqCPEAPP/broken"_s, u"加载 瓦恩应用 失败"_s},
        {b + u"/varn?appKey="_s + b + u"/TqCPEAPP/notApp"_s, u"解析 瓦恩应用 失败"_s},
        // A code may not run scripts from any other server.
        {b + u"/varn?appKey=https://elsewhere.example/app.json"_s, u"加载 瓦恩应用 失败"_s},
        // No appKey, or not a varn address: nothing happens.
        {b + u"/varn?other=1&noappKey=1"_s, {}},
        {u"http://example.com/?appKey=x"_s, {}},
        // A varn link opens as a page; without a window its failure ends the scan quietly.
        {u"varn://demo/"_s, {}},
    };
    for (const Case& c : cases) {
        toasts.clear();
        EXPECT_TRUE(scan(c.code).isNull());
        // With no toast the index is -1, for which value() gives an empty string, so a missing tip
        // fails the comparison and does not crash.
        if (c.tip)
            EXPECT_EQ(toasts.value(toasts.size() - 1), *c.tip) << c.code.toStdString();
        else
            EXPECT_TRUE(toasts.isEmpty()) << c.code.toStdString();
    }
}

TEST_F(CodeScanner, AnAddressAsksTheBucketWithATimeParameter) {
    // Forgets earlier requests, so that the count of one below belongs to this scan alone.
    server->clearReceived();
    scan(server->baseUrl() + u"/varn?appKey=TqCPEAPP/twoPages&store=7"_s);
    const auto received = server->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/TqCPEAPP/twoPages");
    // A search backwards from position 0 can match only at the very start, so 0 means that the
    // query begins with "time=".
    EXPECT_EQ(received[0].query.rfind("time=", 0), 0u);
    // With no window to show it in, the application's page cannot open; the scan still ends quietly.
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(CodeScanner, ReadsCodesFromPictures) {
    QTemporaryDir dir;
    const QString picture = dir.path() + u"/code.png"_s;
    ASSERT_TRUE(qrImage(u"{\"type\": 2, \"access_token\": \"门店-9\"}"_s).save(picture));
    // Checks the decoder by itself first, so a failure further down points to the scanner or the
    // message handling. The Chinese token shows that the text is read as UTF-8.
    EXPECT_EQ(readCodeFromImage(QImage(picture)), u"{\"type\": 2, \"access_token\": \"门店-9\"}"_s);
    codeScannerDevice() = std::make_shared<ImageCodeScanner>(picture);
    send(u"wm_personal_center_scan"_s);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].get(u"arguments").get(u"params").get(u"access_token"), Value(u"门店-9"_s));

    // A picture without a code ends silently.
    QImage blank(64, 64, QImage::Format_Grayscale8);
    // A new QImage has undefined pixels; 255 makes all of them white.
    blank.fill(255);
    ASSERT_TRUE(blank.save(picture));
    EXPECT_TRUE(readCodeFromImage(QImage(picture)).isEmpty());
    toasts.clear();
    // The scanner installed above is used again with the same path, now holding the blank picture.
    // It has to read the file at each scan: an answer kept from the first would raise the count of
    // loads to 2.
    send(u"wm_personal_center_scan"_s);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_TRUE(toasts.isEmpty());
}

} // namespace
