/*
 * Runs the prompts that a server answer can raise, and the dialogs behind them, in an offscreen
 * window whose frames are pumped by hand. A request goes to a local server started by the fixture,
 * its answer code brings up a prompt, and the test taps texts or types keys until the task
 * finishes; the result then shows what was sent again or how the request failed. Other tests open
 * a dialog or the keypad widget directly. Taps find their target by the exact text on screen, so
 * an animation has to be pumped through before the next step.
 */
#include "NormServer.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/material/TextField.h"
#include "kit/navigation/BackKey.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/popup/ToastService.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/HttpRequestData.h"
#include "norm/PasswordInput.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

// Runs a task and keeps its result; the host's frames and the event loop turn by hand.
template <class T> struct Running {
    // Empty until the task finishes. For a task whose own result is an optional, the outer level
    // says finished and the inner one says whether there is a value.
    std::optional<T> result{};
    bool done = false;
};
// into is held by value, so the coroutine frame keeps the result's home alive even when the test
// has let go of it. If the task throws, done stays false.
template <class T> QCoro::Task<void> keep(QCoro::Task<T> task, std::shared_ptr<Running<T>> into) {
    into->result.emplace(co_await std::move(task));
    into->done = true;
}

class PromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        TqNorm::clearPrintLog();
        TqNorm::printHttpRequest = false;
        TqNorm::disableLoading = true;
        host.setRoot(ToastService::instance().overlayBuilder(make<ColoredBox>({.color = Colors::white})));
        host.pump();
    }
    void TearDown() override {
        // Open prompts are closed first, which answers them as cancelled, so the tasks waiting on
        // them can go on while host and server still exist.
        ToastService::instance().closeAll();
        host.pumpAndSettle();
        server.stop();
        TqNorm::disableLoading = false;
    }

    template <class T> std::shared_ptr<Running<T>> start(QCoro::Task<T> task) {
        auto running = std::make_shared<Running<T>>();
        TqNorm::spawn(keep(std::move(task), running));
        return running;
    }
    // The code travels as field c and picks the prompt the server asks for. With safeMode a failed
    // request gives an HttpRequestData as its result.
    std::shared_ptr<Running<base::Value>> request(const char* code, bool safeMode = false) {
        HttpRequestParams p;
        p.data = base::Value::map({{u"c"_s, QString::fromLatin1(code)}});
        p.safeMode = safeMode;
        return start(TqNorm::httpRequest(server.baseUrl() + u"/api/codes"_s, std::move(p)));
    }
    // Frames and network until the condition holds (ten seconds at most).
    bool settle(const std::function<bool()>& done) {
        return normtest::spinUntil([&] {
            host.pump(16ms);
            return done();
        });
    }
    std::vector<QString> texts() {
        std::vector<QString> out;
        for (Element* e : host.findElementsOfType<Text>())
            out.push_back(static_cast<const Text&>(e->widget()).props.data);
        return out;
    }
    bool shows(const QString& text) {
        const auto t = texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    const Text* textWidget(const QString& text) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == text) return &static_cast<const Text&>(e->widget());
        return nullptr;
    }
    // Taps the centre of the first text that matches exactly, in global coordinates. With two
    // dialogs on screen that carry the same label, the first one found takes the tap, so the older
    // dialog must be gone. A missing text fails the test but does not stop it.
    void tapText(const QString& text) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == text) {
                auto* box = static_cast<RenderBox*>(e->findRenderObject());
                host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
                host.pump(16ms);
                return;
            }
        ADD_FAILURE() << "no text " << text.toStdString();
    }
    // Sends the characters one by one with no key code, and names no target: the field has to hold
    // the focus already.
    void type(const QString& text) {
        for (QChar c : text)
            host.sendKey(0, QString(c));
        host.pump(16ms);
    }
    // Lets entrance animations run.
    void frames(int n = 25) {
        for (int i = 0; i < n; ++i)
            host.pump(16ms);
    }
    // Reads the params entry of the answer, in which the tests find the fields the request was
    // last sent with.
    static QString params(const base::Value& answer) { return base::textForm(answer.get(u"params"_s)); }

    devserver::DevServer server{normtest::serverConfig()};
    OffscreenHost host{{800, 600}};
};

TEST_F(PromptTest, APasswordAnswerIsFilteredAndResent) {
    auto run = request("408");
    ASSERT_TRUE(settle([&] { return shows(u"请校验密码"_s); }));
    frames();
    EXPECT_TRUE(shows(u"取消验证"_s));
    // An empty field is refused with a toast and the dialog stays.
    tapText(u"确定"_s);
    EXPECT_TRUE(settle([&] { return shows(u"请先输入密码哦"_s); }));
    // Hyphen, space and é are dropped, so ab-1 2é arrives as ab12.
    type(u"ab-1 2é"_s);
    frames();
    // Writes the picture for viewing only; the outcome of the save is not checked.
    host.image().save(QDir::temp().filePath(u"norm_password_dialog.png"_s));
    tapText(u"确定"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    EXPECT_EQ(params(*run->result), u"{c: 408, password: ab12}"_s);
}

TEST_F(PromptTest, AnAnsweredPromptCloses) {
    auto run = start(TqNorm::showPasswordDialog(false, 30, u"t"_s));
    host.pump(300ms);
    type(u"x"_s);
    tapText(u"确定"_s);
    host.pumpAndSettle();
    EXPECT_TRUE(run->done);
    EXPECT_EQ(ToastService::instance().entryCount(), 0);
}

TEST_F(PromptTest, CancellingThePasswordEndsTheRequestWithItsFailure) {
    auto run = request("408", true);
    ASSERT_TRUE(settle([&] { return shows(u"取消验证"_s); }));
    tapText(u"取消验证"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    auto* failure = run->result->asObject<HttpRequestData>();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code, 403);
    EXPECT_EQ(failure->message, u"中途取消了密码验证。"_s);
}

TEST_F(PromptTest, ACodeIsAtMostFourCharacters) {
    auto run = request("410");
    ASSERT_TRUE(settle([&] { return shows(u"请输入验证码"_s); }));
    // Five characters are typed and the fifth is dropped: 12ab9 becomes 12ab. Letters are accepted
    // as well as digits.
    type(u"12ab9"_s);
    tapText(u"确定"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    EXPECT_EQ(params(*run->result), u"{c: 410, code: 12ab}"_s);
}

TEST_F(PromptTest, ANewPasswordIsAskedTwiceWithoutCancel) {
    auto run = request("411");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(settle([&] { return shows(round == 0 ? u"操作前请先设置密码"_s : u"请再次确认密码"_s); }));
        // The first dialog fades out first.
        host.pump(400ms);
        EXPECT_FALSE(shows(u"取消验证"_s));
        type(u"c3"_s);
        tapText(u"确定"_s);
    }
    // Kept in a variable so that the texts, the received requests and the log are printed before
    // the assertion can end the test.
    const bool finished = settle([&] { return run->done; });
    for (auto& t : texts())
        fprintf(stderr, "text [%s]\n", qPrintable(t));
    for (auto& r : server.received())
        fprintf(stderr, "recv %s %s\n", r.path.c_str(), r.body.c_str());
    for (const Log& line : *TqNorm::printLogList())
        fprintf(stderr, "log %s\n", qPrintable(base::textForm(line.log)));
    ASSERT_TRUE(finished);
    EXPECT_EQ(params(*run->result), u"{c: 411, password: c3}"_s);
}

TEST_F(PromptTest, ThePinOnTheKeypadIsSentAtTheSixthKey) {
    auto run = request("413");
    ASSERT_TRUE(settle([&] { return shows(u"清空"_s); }));
    // Five keys leave the PIN one short, so nothing is sent yet; the 9 makes 123459 and sends it
    // with no confirm tap.
    for (const char16_t* key : {u"1", u"2", u"3", u"4", u"5"})
        tapText(QString::fromUtf16(key));
    frames();
    host.image().save(QDir::temp().filePath(u"norm_pin_dialog.png"_s));
    tapText(u"9"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    EXPECT_EQ(params(*run->result), u"{c: 413, password_pay: 123459}"_s);
    // The keys never reach the log.
    for (const Log& line : *TqNorm::printLogList())
        EXPECT_FALSE(base::textForm(line.log).contains(u"12345"_s)) << base::textForm(line.log).toStdString();
}

TEST_F(PromptTest, TheChoiceDialogColoursItsButtonsAndFollowsThePick) {
    // Emptied so that the count below takes in just two requests: the one that raised the dialog
    // and the one that followed the pick.
    server.clearReceived();
    auto run = request("406");
    ASSERT_TRUE(settle([&] { return shows(u"请选择处理方式"_s); }));
    const Text* label = textWidget(u"去处理"_s);
    ASSERT_NE(label, nullptr);
    // 16711680 is 0xFF0000: blue in the lowest-byte-red order.
    EXPECT_EQ(label->props.style->color, Color(0xFF0000FF));
    host.image().save(QDir::temp().filePath(u"norm_choice_dialog.png"_s));
    tapText(u"去处理"_s);
    ASSERT_TRUE(settle([&] { return server.received().size() == 2u; }));
    EXPECT_EQ(server.received().back().path, "/api/echo");
}

TEST_F(PromptTest, TheChoiceDialogAnswersACopyOfThePickedEntry) {
    // The two colours come in different forms. The number 255 has only its lowest byte set, which
    // is red, and gives 0xFFFF0000; the string 0xFF0000 is read as hexadecimal, has its third byte
    // set, which is blue, and gives 0xFF0000FF.
    const auto entries =
        base::Value::list({base::Value::map({{u"name"_s, u"甲"_s}, {u"color"_s, 255}, {u"extra"_s, 1}}),
                           base::Value::map({{u"name"_s, u"乙"_s}, {u"color"_s, u"0xFF0000"_s}})});
    auto run = start(TqNorm::showNetDialog(base::Value::map({{u"message"_s, u"选"_s}, {u"data"_s, entries}})));
    host.pump(300ms);
    EXPECT_EQ(textWidget(u"甲"_s)->props.style->color, Color(0xFFFF0000));
    EXPECT_EQ(textWidget(u"乙"_s)->props.style->color, Color(0xFF0000FF));
    tapText(u"甲"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    EXPECT_EQ(base::textForm(*run->result), u"{name: 甲, color: 255, extra: 1}"_s);
    // Same content but another map, so a caller that changes the answer leaves the entry passed in
    // as it was.
    EXPECT_NE(run->result->asMap(), entries.at(0).asMap());
}

TEST_F(PromptTest, AChoiceDialogWithNothingToPickStillCloses) {
    auto run =
        start(TqNorm::showNetDialog(base::Value::map({{u"message"_s, u"空"_s}, {u"data"_s, base::Value::list()}})));
    ASSERT_TRUE(settle([&] { return shows(u"关闭"_s); }));
    tapText(u"关闭"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    // An empty list still gets a close button; it answers null, as there is no entry to copy.
    EXPECT_TRUE(run->result->isNull());
}

// The window's back keys close a prompt as its cancel would; a prompt without one (the password asked without
// cancel, the choice dialog, the message box) takes the key and stays until one of its buttons answers.
TEST_F(PromptTest, TheBackKeyClosesOnlyAPromptThatHasACancel) {
    struct Case {
        const char* name;
        // Opening is put off until the case's turn, so each prompt is alone on screen, and it
        // returns a probe for done.
        std::function<std::function<bool()>()> open;
        bool closes;
    };
    const auto doneOf = [](auto run) { return [run] { return run->done; }; };
    const base::Value choices = base::Value::map(
        {{u"message"_s, u"选"_s}, {u"data"_s, base::Value::list({base::Value::map({{u"name"_s, u"甲"_s}})})}});
    const std::vector<Case> cases{
        {"password with cancel", [&] { return doneOf(start(TqNorm::showPasswordDialog(true, 30, u"t"_s))); }, true},
        {"password without cancel", [&] { return doneOf(start(TqNorm::showPasswordDialog(false, 30, u"t"_s))); },
         false},
        {"PIN", [&] { return doneOf(start(TqNorm::showPasswordNumDialog())); }, true},
        {"choice", [&] { return doneOf(start(TqNorm::showNetDialog(choices))); }, false},
        {"message box", [&] { return doneOf(start(TqNorm::showDialog(u"删?"_s, QStringList{u"取消"_s, u"删除"_s}))); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<bool()> done = c.open();
        frames();
        ASSERT_EQ(ToastService::instance().entryCount(), 1);
        EXPECT_TRUE(ToastService::instance().closeTopmost()) << "the key is taken either way";
        frames();
        EXPECT_EQ(done(), c.closes);
        EXPECT_EQ(ToastService::instance().entryCount(), c.closes ? 0 : 1);
        // Ends the prompts that ignored the key, so that the next case starts with no entries.
        ToastService::instance().closeAll();
        host.pumpAndSettle();
        EXPECT_TRUE(done()) << "closed unanswered, it answers cancelled";
    }
}

TEST_F(PromptTest, APromptWhoseViewGoesAwayAnswersCancelled) {
    auto run = request("408", true);
    ASSERT_TRUE(settle([&] { return shows(u"请校验密码"_s); }));
    // The host keeps its own toast layer around any root: closing the entries takes the prompt's view away.
    ToastService::instance().closeAll();
    ASSERT_TRUE(settle([&] { return run->done; }));
    ASSERT_NE(run->result->asObject<HttpRequestData>(), nullptr);
    EXPECT_EQ(run->result->asObject<HttpRequestData>()->code, 403);
}

TEST_F(PromptTest, TheMessageBoxCountsDownItsDisabledButtons) {
    // The numbers are seconds per button, by position: 取消 has 0 and shows no count, 确定 starts at
    // 3.
    auto run = start(TqNorm::showDialog(u"确认执行?"_s, QStringList{u"取消"_s, u"确定"_s}, std::vector<int>{0, 3}));
    frames();
    EXPECT_TRUE(shows(u"取消"_s));
    EXPECT_TRUE(shows(u"确定(3)"_s));
    EXPECT_TRUE(shows(u"塔默生意"_s));
    host.image().save(QDir::temp().filePath(u"norm_message_box.png"_s));
    tapText(u"确定(3)"_s);
    host.pump(16ms);
    EXPECT_FALSE(run->done) << "a disabled button does nothing";
    // Nor does the back key, which is taken and goes no further.
    EXPECT_TRUE(kit::ToastService::instance().closeTopmost());
    frames();
    EXPECT_FALSE(run->done);
    EXPECT_TRUE(shows(u"取消"_s));
    // By now 400 + 32 + 400 = 832 ms have been pumped, still short of the first tick. Adding 1000
    // gives 1832 ms, one full second gone and 2 left; the next two steps give 2832 and 3832 ms,
    // and with the latter the button is enabled.
    host.pump(1000ms);
    EXPECT_TRUE(shows(u"确定(2)"_s));
    host.pump(1000ms);
    EXPECT_TRUE(shows(u"确定(1)"_s));
    host.pump(1000ms);
    EXPECT_TRUE(shows(u"确定"_s));
    tapText(u"确定"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    EXPECT_EQ(*run->result, u"确定"_s);
}

TEST_F(PromptTest, TheMessageBoxWithoutLabelsHasOneButton) {
    auto run = start(TqNorm::showDialog(std::nullopt));
    host.pump(300ms);
    tapText(u"知道了"_s);
    ASSERT_TRUE(settle([&] { return run->done; }));
    EXPECT_EQ(*run->result, u"知道了"_s);
}

class PasswordInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        TqNorm::clearPrintLog();
        // The widget is the root itself, with no dialog or server around it; callbacks record into
        // the fixture, and the key lets state() find it.
        host.setRoot(make<PasswordInput>({.key = valueKey(u"pin"_s),
                                          .onConfirm = [this](const QString& t) { confirmed.push_back(t); },
                                          .onCancel = [this] { ++cancelled; }}));
        host.pump();
    }
    PasswordInputState& state() { return *host.findState<PasswordInputState>(valueKey(u"pin"_s)); }
    void keys(std::initializer_list<QString> list) {
        // Calls the state's handler directly, past the focus and key dispatch, and pumps once at
        // the end, so the keys must add up without a rebuild in between.
        for (const QString& k : list)
            state().onKeyDown({k});
        host.pump();
    }
    OffscreenHost host{{400, 700}};
    std::vector<QString> confirmed;
    int cancelled = 0;
};

TEST_F(PasswordInputTest, KeysEditTheTextAndTheSixthConfirms) {
    // 12 is typed, del leaves 1, BackSpace leaves nothing, and del on the empty text does nothing.
    keys({u"1"_s, u"2"_s, u"del"_s, u"BackSpace"_s, u"del"_s});
    EXPECT_EQ(state().text(), u""_s);
    // ab and the empty key are neither a command nor a single character and are ignored, which
    // leaves 78.
    keys({u"7"_s, u"ab"_s, u""_s, u"8"_s});
    EXPECT_EQ(state().text(), u"78"_s);
    // commit confirms a short text and keeps it: four more keys make 781234, and the sixth
    // character confirms by itself.
    keys({u"commit"_s});
    EXPECT_EQ(confirmed, (std::vector<QString>{u"78"_s}));
    keys({u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    EXPECT_EQ(confirmed.size(), 2u);
    EXPECT_EQ(confirmed.back(), u"781234"_s);
    keys({u"5"_s});
    EXPECT_EQ(state().text(), u"781234"_s) << "a seventh character is dropped";
}

TEST_F(PasswordInputTest, PhysicalKeysTypeDeleteAndConfirm) {
    host.sendKey(Qt::Key_A, u"a"_s);
    host.sendKey(Qt::Key_3, u"3"_s);
    host.sendKey(Qt::Key_F1);
    host.pump();
    EXPECT_EQ(state().text(), u"a3"_s);
    // Backspace and Return come with a control character as their text; it must act as a command
    // and not be typed.
    host.sendKey(Qt::Key_Backspace, u"\b"_s);
    host.pump();
    EXPECT_EQ(state().text(), u"a"_s);
    host.sendKey(Qt::Key_Return, u"\r"_s);
    EXPECT_EQ(confirmed, (std::vector<QString>{u"a"_s}));
    ASSERT_FALSE(TqNorm::printLogList()->empty());
    EXPECT_EQ(TqNorm::printLogList()->front().log.toString(), u"按下回车键"_s);
    EXPECT_EQ(TqNorm::printLogList()->size(), 1u) << "typed keys are not logged";
}

TEST_F(PasswordInputTest, ClearEmptiesAndDeleteDropsOne) {
    keys({u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    const auto tapLabel = [this](const QString& label) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == label) {
                auto* box = static_cast<RenderBox*>(e->findRenderObject());
                host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
                host.pump();
                return;
            }
    };
    tapLabel(u"删除"_s);
    EXPECT_EQ(state().text(), u"123"_s);
    // Three dots in the first three cells: each cell of 250 / 6 has its dot in the middle.
    const Rect cells = [&] {
        for (Element* e : host.findElementsOfType<PasswordFieldPaint>()) {
            auto* box = static_cast<RenderBox*>(e->findRenderObject());
            return Rect::fromOffsetSize(box->localToGlobal({0, 0}), box->size());
        }
        return Rect{};
    }();
    // The dot of cell j is sought at 250 / 6 × (j + 0.5): about 104 for j = 2, which is black, and
    // 146 for j = 3, which is not.
    const double cell = 250.0 / 6;
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(host.pixel(cells.left + j * cell + cell / 2, cells.top + 20) == QColor(Qt::black), j < 3) << j;
    tapLabel(u"清空"_s);
    EXPECT_EQ(state().text(), u""_s);
    tapLabel(u"取消验证"_s);
    EXPECT_EQ(cancelled, 1);
}

} // namespace

namespace {

class InputDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // showInputDialog is given the Navigator's context, so one is built here around a plain
        // white page. It has no transition, so the page is in place after one pump.
        host.setRoot(ToastService::instance().overlayBuilder(make<Navigator>(
            {.key = nav, .onGenerateRoute = [](const RouteSettings& s) -> RouteRef {
                 return makePageRoute(
                     {.settings = s,
                      .builder = [](BuildContext&) { return make<ColoredBox>({.color = Colors::white}); },
                      .transition = PageTransition::none});
             }})));
        host.pump();
    }
    void TearDown() override {
        ToastService::instance().closeAll();
        for (int i = 0; i < 100; ++i)
            host.pump(16ms);
    }
    void open(base::Value quick, InputDialogOptions options = {}) {
        result = std::make_shared<Running<std::optional<QString>>>();
        TqNorm::spawn(keep(
            TqNorm::showInputDialog(nav->currentState()->context(), std::move(quick), u"标签"_s, std::move(options)),
            result));
        frames();
    }
    void frames(int n = 45) {
        for (int i = 0; i < n; ++i)
            host.pump(16ms);
    }
    bool shows(const QString& text) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == text) return true;
        return false;
    }
    void tapText(const QString& text) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == text) {
                auto* box = static_cast<RenderBox*>(e->findRenderObject());
                host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
                frames();
                return;
            }
        ADD_FAILURE() << "no text " << text.toStdString();
    }
    // Needs an open dialog: front() on an empty list is undefined. The controller is the live one,
    // so text and selection can be read after a tap.
    TextEditingController& field() {
        return *static_cast<const TextField&>(host.findElementsOfType<TextField>().front()->widget()).props.controller;
    }

    OffscreenHost host{{800, 600}};
    std::shared_ptr<const GlobalKey<NavigatorState>> nav = GlobalKey<NavigatorState>::create();
    std::shared_ptr<Running<std::optional<QString>>> result;
};

TEST_F(InputDialogTest, QuickInputChipsFillTheFieldAndSelectIt) {
    // A plain string serves as both label and text of its chip, while a map shows its title and
    // fills in its value.
    open(base::Value::list({u"门店A"_s, base::Value::map({{u"title"_s, u"标签二"_s}, {u"value"_s, u"v2"_s}})}),
         {.data = u"旧"_s});
    EXPECT_TRUE(shows(u"便捷输入"_s));
    EXPECT_TRUE(shows(u"门店A"_s));
    host.image().save(QDir::temp().filePath(u"norm_input_dialog.png"_s));
    tapText(u"标签二"_s);
    EXPECT_EQ(field().text(), u"v2"_s);
    EXPECT_EQ(field().selection().start(), 0);
    // v2 has two characters, so a selection from 0 to 2 is the whole text, ready to be typed over.
    EXPECT_EQ(field().selection().end(), 2);
    tapText(u"确定"_s);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(*result->result, std::optional<QString>(u"v2"_s));
}

TEST_F(InputDialogTest, WithoutSelectAllAChipLeavesTheCursorAtTheEnd) {
    open(base::Value::list({u"门店A"_s}), {.autoSelectAll = false});
    tapText(u"门店A"_s);
    EXPECT_EQ(field().text(), u"门店A"_s);
    EXPECT_TRUE(field().selection().isCollapsed());
    EXPECT_EQ(field().selection().end(), 3);
}

TEST_F(InputDialogTest, EmptyConfirmIsRefusedButEnterClosesWithTheEmptyText) {
    open(base::Value());
    EXPECT_FALSE(shows(u"便捷输入"_s));
    tapText(u"确定"_s);
    EXPECT_FALSE(result->done);
    EXPECT_TRUE(shows(u"不允许输入空文本哦"_s));
    host.sendKey(Qt::Key_Return, u"\r"_s);
    frames();
    ASSERT_TRUE(result->done);
    // An optional holding an empty string, which is distinct from the empty optional that a cancel
    // gives.
    EXPECT_EQ(*result->result, std::optional<QString>(QString()));
}

TEST_F(InputDialogTest, CancelGivesNothingAndWithoutCancelTheBarrierDoesNothing) {
    open(base::Value());
    tapText(u"取消"_s);
    ASSERT_TRUE(result->done);
    EXPECT_FALSE(result->result->has_value());

    open(base::Value(), {.allowCancel = false});
    EXPECT_FALSE(shows(u"取消"_s));
    // Near the corner of the 800 × 600 window, outside the dialog, so the tap lands on the
    // barrier.
    host.tap({5, 5});
    frames();
    EXPECT_FALSE(result->done);
    // The field is still empty, so confirm is refused and Enter is the way out that remains.
    tapText(u"确定"_s);
    EXPECT_FALSE(result->done);
    host.sendKey(Qt::Key_Return, u"\r"_s);
    frames();
    EXPECT_TRUE(result->done);
}

// Escape cancels a dialog that can be cancelled; without cancel it does nothing, as a tap outside does nothing.
TEST_F(InputDialogTest, TheBackKeysCancelOnlyADialogThatCanBeCancelled) {
    // Built with the Navigator's key and a callback that offers the key to the topmost toast
    // entry; it has to stay alive for all four rounds.
    const BackKeyDispatcher back(host.binding(), nav, [] { return ToastService::instance().closeTopmost(); });
    for (const bool allowCancel : {true, false}) {
        for (const int qtKey : {int(Qt::Key_Escape), int(Qt::Key_Back)}) {
            SCOPED_TRACE(testing::Message() << "allowCancel " << allowCancel << " key " << qtKey);
            open(base::Value(), {.allowCancel = allowCancel});
            // True in both cases: a dialog that cannot be cancelled still uses up the key.
            EXPECT_TRUE(host.sendKey(qtKey));
            frames();
            EXPECT_EQ(result->done, allowCancel);
            if (allowCancel) {
                EXPECT_FALSE(result->result->has_value());
                continue;
            }
            EXPECT_TRUE(shows(u"标签"_s));
            // Enter still closes it, with the field's text.
            host.sendKey(Qt::Key_Return, u"\r"_s);
            frames();
            ASSERT_TRUE(result->done);
            EXPECT_EQ(*result->result, std::optional<QString>(QString()));
        }
    }
}

TEST(DialogTransition, SlidesInElasticallyFromThirtyPercentBelow) {
    const ElasticCurve elastic(CurveEnds::out, 0.85);
    // Compares the curve with the written-out formula for period 0.85. At t = 0.5 it is 2^-5 ·
    // sin(0.2875 · 2π / 0.85) + 1, about 1.027, so the motion goes past its target before it
    // settles.
    for (double t : {0.1, 0.3, 0.5, 0.9})
        EXPECT_NEAR(elastic.transform(t), std::pow(2.0, -10 * t) * std::sin((t - 0.85 / 4) * 2 * M_PI / 0.85) + 1, 1e-9)
            << t;
}

} // namespace
