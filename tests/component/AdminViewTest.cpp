// The administration family as a user meets it: shown in an application whose script functions record their
// calls, touched through the offscreen host.
#include "ComponentScriptStub.h"

#include <QtCore/QDir>

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/middleWidget/AnalysisItemM.h"
#include "component/middleWidget/SmartTipsM.h"
#include "component/staticConst/Icons.h"
#include "component/widget/AdminDialogTextFieldT.h"
#include "component/widget/AdminLoginTextFieldT.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/NoValue.h"
#include "kit/app/AppFrame.h"
#include "kit/focus/Focus.h"
#include "kit/material/Buttons.h"
#include "kit/material/Expansion.h"
#include "kit/material/Tabs.h"
#include "kit/material/TextField.h"
#include "kit/navigation/BottomSheet.h"
#include "kit/rendering/RenderObject.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "support/ShownTexts.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using component_test::RecordingFunction;
using component_test::tabTo;

namespace {

// Gives the box in screen coordinates, ready for tapping. A null element or one without a box
// yields an empty rectangle, so callers test `isEmpty` and need no separate null check.
kit::Rect adminBoxRect(kit::Element* e) {
    auto* box = e ? dynamic_cast<kit::RenderBox*>(e->findRenderObject()) : nullptr;
    return box ? box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size())) : kit::Rect{};
}

// Takes the first shown text that equals `data` as a whole. The empty rectangle doubles as "not
// shown", and many tests below use it just for that.
kit::Rect adminTextRect(kit::OffscreenHost& host, const QString& data) {
    for (const auto& t : testsupport::shownTexts(host))
        if (t.data == data) return adminBoxRect(t.element);
    return {};
}

// A value set by a script reaches the screen with a later frame, so tests call this between
// `setValue` and reading the widgets.
void settleRebuilds(AppScene& scene) {
    scene.host.pump();
    scene.host.pumpAndSettle();
}

// Returns null for no button and also for more than one, so a test cannot read the wrong one by
// chance. The pointer refers to the widget currently shown; ask again after a rebuild instead of
// keeping it.
const kit::ButtonStyleButton* onlyButton(kit::OffscreenHost& host) {
    const auto buttons = host.findElementsOfType<kit::ButtonStyleButton>();
    return buttons.size() == 1 ? &static_cast<const kit::ButtonStyleButton&>(buttons[0]->widget()) : nullptr;
}

} // namespace

// What enables the button is the bound function alone: an empty text leaves it enabled, and a text
// without a function leaves it disabled. The unbound case is tapped as well, to show that this
// raises no error.
TEST(AdminButtonView, APressRunsTheBoundFunctionOnly) {
    struct Case {
        QString text;
        bool bound;
    };
    const Case cases[] = {{u"保存"_s, true}, {u""_s, true}, {u"保存"_s, false}};
    for (const auto& c : cases) {
        AppScene scene(uR"({"componentType":"AdminButtonT","componentId":3,"componentAlias":"save","text":")"_s +
                       c.text + u"\"}"_s);
        // Defined before the first frame, since the button reads whether a function exists while
        // it is being built.
        RecordingFunction* fn = c.bound ? scene.lib->define(u"__save_onPressed"_s) : nullptr;
        scene.show();
        const kit::ButtonStyleButton* button = onlyButton(scene.host);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->enabled(), c.bound) << c.text.toStdString();
        const kit::Rect r = scene.rect(3);
        EXPECT_EQ(r.width(), 400.0) << "the whole width";
        EXPECT_GE(r.height(), 48.0);
        scene.host.tap(r.center());
        scene.host.pumpAndSettle();
        if (fn) {
            ASSERT_EQ(fn->calls.size(), 1u);
            EXPECT_TRUE(NoValue::isBlank(fn->calls[0].args[0])) << "no arguments";
        }
        EXPECT_TRUE(scene.host.errors().empty());
    }
}

// The function is defined after the button was first shown, which by itself triggers nothing.
// Setting the text causes the rebuild at which both changes become visible, so the definition has
// to come first.
TEST(AdminButtonView, ANewTextAndALaterFunctionShowAtTheNextRebuild) {
    AppScene scene(uR"({"componentType":"AdminButtonT","componentId":3,"componentAlias":"save","text":"保存"})"_s);
    scene.show();
    EXPECT_FALSE(onlyButton(scene.host)->enabled());
    scene.lib->define(u"__save_onPressed"_s);
    scene.byId(3)->setValue(u"text"_s, Value(u"提交"_s));
    settleRebuilds(scene);
    EXPECT_TRUE(adminTextRect(scene.host, u"保存"_s).isEmpty());
    const kit::Rect text = adminTextRect(scene.host, u"提交"_s);
    ASSERT_FALSE(text.isEmpty());
    // The scene is 400 wide, so 200 is its middle.
    EXPECT_NEAR(text.center().dx, 200, 1) << "centred";
    EXPECT_TRUE(onlyButton(scene.host)->enabled());
    scene.host.image().save(QDir::temp().filePath(u"admin_button.png"_s));
}

TEST(AdminButtonView, InTheDesignAppTheButtonIsDisabled) {
    // No scene is created here, so the component types have to be registered by hand before the
    // table can create one by name.
    registerComponentFamilies();
    ComponentRef button = ComponentTypeTable::create(u"AdminButtonT"_s);
    // The parent has to be set before `builder()` runs: it is through the parent that the button
    // finds itself inside the design application, where it must not run anything. The Theme below
    // is given directly because no application frame supplies one.
    button->parent = app_edit()->weak_from_this();
    kit::OffscreenHost host({400, 100});
    host.setRoot(kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = button->builder()}));
    host.pumpAndSettle();
    ASSERT_TRUE(onlyButton(host));
    EXPECT_FALSE(onlyButton(host)->enabled());
}

namespace {

// `extra` often repeats a key that is already in the text, such as "data" or "isInputPwd". The
// cases therefore rely on the decoder keeping the last of two equal keys, which is why `extra`
// stands at the end.
QString loginDoc(const QString& extra) {
    return uR"({"componentType":"AdminLoginTextFieldT","componentId":3,"componentAlias":"phone","data":"",)"
           uR"("autoFocus":false,"hintText":"手机号","isInputPwd":false)"_s +
           extra + u"}"_s;
}

// Taps the only text field for the focus and sends the keys one at a time, so each is an edit of
// its own. A failed ASSERT leaves just this helper, and the calling test goes on.
void typeKeys(AppScene& scene, const QStringList& keys) {
    const auto boxes = scene.host.findElementsOfType<kit::EditableText>();
    ASSERT_EQ(boxes.size(), 1u);
    scene.host.tap(adminBoxRect(boxes[0]).center());
    scene.host.pump();
    for (const QString& k : keys)
        scene.host.sendKey(0, k);
    scene.host.pump();
}

// Looks the text up at the moment of the tap, so it works after the layout has moved. The tests of
// the other components below use it too, for any row or button that can be found by its text.
void tapLoginText(AppScene& scene, const QString& data) {
    const kit::Rect r = adminTextRect(scene.host, data);
    ASSERT_FALSE(r.isEmpty()) << data.toStdString() << " is not shown";
    scene.host.tap(r.center());
    scene.host.pumpAndSettle();
}

std::vector<kit::Element*> loginIcons(AppScene& scene) {
    return scene.host.findElementsOfType<kit::Icon>();
}

// A missing field counts as not obscured, so tests expecting true also notice when the field is
// gone.
bool loginObscured(AppScene& scene) {
    const auto boxes = scene.host.findElementsOfType<kit::EditableText>();
    return !boxes.empty() && static_cast<const kit::EditableText&>(boxes[0]->widget()).props.obscureText;
}

} // namespace

// The icons add up from two independent rules: the clear icon needs text in the box, and the eye
// needs a password field. Whether the code button is there depends only on a bound getVCode
// function.
TEST(AdminLoginTextFieldView, TheControlsFollowTheKeysAndTheText) {
    struct Case {
        QString extra;
        bool bindCode;
        std::size_t icons;
        bool codeButton;
        bool obscured;
    };
    // The third case has both text and the password flag and so shows two icons; the fourth is an
    // empty password field, where the eye is the only one left.
    const Case cases[] = {
        {uR"(,"maxLength":16)"_s, false, 0, false, false},
        {uR"(,"data":"138")"_s, false, 1, false, false},
        {uR"(,"data":"pw","isInputPwd":true)"_s, false, 2, false, true},
        {uR"(,"isInputPwd":true)"_s, true, 1, true, true},
    };
    for (const auto& c : cases) {
        AppScene scene(loginDoc(c.extra));
        if (c.bindCode) scene.lib->define(u"__phone_getVCode"_s);
        scene.show();
        EXPECT_EQ(loginIcons(scene).size(), c.icons) << c.extra.toStdString();
        EXPECT_EQ(!adminTextRect(scene.host, u"获取验证码"_s).isEmpty(), c.codeButton) << c.extra.toStdString();
        EXPECT_EQ(loginObscured(scene), c.obscured) << c.extra.toStdString();
        EXPECT_TRUE(scene.host.errors().empty());
    }
}

// The field starts obscured, so the first tap reveals the text and the second hides it again.
TEST(AdminLoginTextFieldView, TheEyeShowsAndHidesThePassword) {
    AppScene scene(loginDoc(uR"(,"isInputPwd":true)"_s));
    scene.show();
    ASSERT_EQ(loginIcons(scene).size(), 1u);
    for (const bool hidden : {false, true}) {
        // The box is empty, so there is no clear icon and index 0 is the eye. It is looked up for
        // each tap, because the rebuild after the first may have moved or replaced it.
        scene.host.tap(adminBoxRect(loginIcons(scene)[0]).center());
        scene.host.pumpAndSettle();
        EXPECT_EQ(loginObscured(scene), hidden);
    }
    // Any changed value would do here; the hint is set only to force a rebuild, which must not
    // bring the initial state back or lose the flag.
    scene.byId(3)->setValue(u"hintText"_s, Value(u"密码"_s));
    settleRebuilds(scene);
    EXPECT_TRUE(loginObscured(scene)) << "the flag outlasts a rebuild";
}

TEST(AdminLoginTextFieldView, EditsWriteDataBeforeTheEventAndClearingIsAnEdit) {
    AppScene scene(loginDoc(uR"(,"maxLength":3)"_s));
    auto* fn = scene.lib->define(u"__phone_onChanged"_s);
    QStringList during;
    // Reads `data` while the event is running, so the list records what a script would see at that
    // moment. If the value were written after the event, each entry would lag one edit behind.
    fn->onCall = [&](const RecordingFunction::Call& call) {
        during << scene.byId(3)->getValue(u"data"_s).toString();
        EXPECT_TRUE(NoValue::isBlank(call.args[0]));
    };
    scene.show();
    // With a limit of 3 the fourth key is dropped and runs no event. The events so far are "1",
    // "12" and "123"; the clear icon below adds the empty text as the fourth.
    typeKeys(scene, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), u"123"_s) << "no fourth character";
    ASSERT_EQ(loginIcons(scene).size(), 1u);
    // This is not a password field, so the one icon is the clear icon.
    scene.host.tap(adminBoxRect(loginIcons(scene)[0]).center());
    scene.host.pumpAndSettle();
    EXPECT_TRUE(loginIcons(scene).empty());
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString(), QString()) << "the script sees the cleared box";
    EXPECT_EQ(during.size(), 4);
    EXPECT_EQ(during.back(), QString());

    scene.byId(3)->setValue(u"data"_s, Value(u"9"_s));
    settleRebuilds(scene);
    // A value set by a script has to reach the controller as well, as that is what the box shows.
    // The icon follows the new text even though no event is run.
    EXPECT_EQ(static_cast<AdminLoginTextFieldT*>(scene.byId(3))->controller->text(), u"9"_s);
    EXPECT_EQ(loginIcons(scene).size(), 1u);
    scene.byId(3)->setValue(u"data"_s, Value(QString()));
    settleRebuilds(scene);
    EXPECT_TRUE(loginIcons(scene).empty());
    EXPECT_EQ(during.size(), 4) << "a script's text runs no event";
    // `data` is a text; a number is refused with an exception and not turned into "5".
    EXPECT_THROW(scene.byId(3)->setValue(u"data"_s, Value(5)), ComponentTypeError);
}

// A null limit must mean no limit at all, not a length of zero or some default, so all twenty keys
// have to arrive.
TEST(AdminLoginTextFieldView, WithoutALimitAnyLengthGoesIn) {
    AppScene scene(loginDoc(uR"(,"maxLength":null)"_s));
    scene.show();
    QStringList keys;
    for (int i = 0; i < 20; ++i)
        keys << QString::number(i % 10);
    typeKeys(scene, keys);
    EXPECT_EQ(scene.byId(3)->getValue(u"data"_s).toString().size(), 20);
}

// The script's answer decides whether the countdown starts. The text "yes" and a missing answer
// are refused just like false: only the boolean true counts.
TEST(AdminLoginTextFieldView, AGrantedCodeCountsDownAndOnlyTrueGrants) {
    const Value answers[] = {Value(false), Value(), Value(u"yes"_s)};
    for (const Value& answer : answers) {
        AppScene scene(loginDoc({}));
        auto* fn = scene.lib->define(u"__phone_getVCode"_s);
        // Set before the tap, because the function answers with this value as soon as it is
        // called.
        fn->result = answer;
        scene.show();
        tapLoginText(scene, u"获取验证码"_s);
        EXPECT_EQ(fn->calls.size(), 1u);
        EXPECT_FALSE(adminTextRect(scene.host, u"获取验证码"_s).isEmpty()) << "refused: still ready";
    }
    AppScene scene(loginDoc({}));
    auto* fn = scene.lib->define(u"__phone_getVCode"_s);
    fn->result = Value(true);
    scene.show();
    tapLoginText(scene, u"获取验证码"_s);
    ASSERT_FALSE(adminTextRect(scene.host, u"（30 s）"_s).isEmpty());
    // The number takes the place of the button's label, so the tap is aimed at the new text; it
    // must not ask for another code.
    scene.host.tap(adminTextRect(scene.host, u"（30 s）"_s).center());
    EXPECT_EQ(fn->calls.size(), 1u) << "the counting button takes no taps";
    scene.host.pump(std::chrono::seconds(1));
    EXPECT_FALSE(adminTextRect(scene.host, u"（29 s）"_s).isEmpty());
    // One second has passed already, so 28 more leave 30 - 29 = 1. The hint is then changed in the
    // last second, where a countdown started afresh by the rebuild would show 30 again.
    scene.host.pump(std::chrono::seconds(28));
    scene.byId(3)->setValue(u"hintText"_s, Value(u"验证码"_s));
    settleRebuilds(scene);
    EXPECT_FALSE(adminTextRect(scene.host, u"（1 s）"_s).isEmpty()) << "a rebuild neither restarts nor stops it";
    // The thirtieth second ends the countdown, and the label for requesting a code returns.
    scene.host.pump(std::chrono::seconds(1));
    EXPECT_FALSE(adminTextRect(scene.host, u"获取验证码"_s).isEmpty());
    scene.host.image().save(QDir::temp().filePath(u"admin_login_field.png"_s));
    tapLoginText(scene, u"获取验证码"_s);
    // Takes the field off the screen while a second countdown has just begun. The 31 seconds that
    // follow run past its end, so a timer still working on the removed field would show up as an
    // error.
    scene.host.setRoot(kit::make<kit::SizedBox>({}));
    scene.host.pump(std::chrono::seconds(31));
    EXPECT_TRUE(scene.host.errors().empty()) << "leaving the page stops the countdown";
}

// Reaches the code button with Tab and presses it with Enter. The button stops taking presses once
// it counts, so the focus has to go somewhere useful: back to the field where the code is typed.
TEST(AdminLoginTextFieldView, TheKeyboardAsksForACode) {
    AppScene scene(loginDoc({}));
    auto* fn = scene.lib->define(u"__phone_getVCode"_s);
    fn->result = Value(true);
    scene.show();
    // The field around the button comes first.
    const kit::Rect button = adminTextRect(scene.host, u"获取验证码"_s);
    ASSERT_TRUE(tabTo(scene.host, button.center()));
    // The field's rectangle contains the button, so `tabTo` can stop at the field first. A focused
    // area more than twice as wide as the label means just that, and one more round moves on to
    // the button.
    if (component_test::focusedRect(scene.host).width() > 2 * button.width())
        ASSERT_TRUE(tabTo(scene.host, button.center()));
    EXPECT_LT(component_test::focusedRect(scene.host).width(), 2 * button.width());
    scene.host.sendKey(Qt::Key_Return);
    // A frame, not a settle: the caret blinks in the field that takes the focus back from the counting button.
    scene.host.pump();
    EXPECT_EQ(fn->calls.size(), 1u);
    EXPECT_FALSE(adminTextRect(scene.host, u"（30 s）"_s).isEmpty());
    const auto fields = scene.host.findElementsOfType<kit::EditableText>();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_TRUE(static_cast<const kit::EditableText&>(fields[0]->widget()).props.focusNode->hasPrimaryFocus())
        << "the code is typed next";
}

// Keeps the script's answer open, as a slow request would. The second tap arrives before there is
// any countdown to block it, so the field itself has to remember that a request is running.
TEST(AdminLoginTextFieldView, APendingRequestTakesNoSecondPress) {
    AppScene scene(loginDoc({}));
    auto* fn = scene.lib->define(u"__phone_getVCode"_s);
    fn->pending = base::Completer<Value>();
    scene.show();
    tapLoginText(scene, u"获取验证码"_s);
    tapLoginText(scene, u"获取验证码"_s);
    EXPECT_EQ(fn->calls.size(), 1u) << "one code asked for, not two";
    // Only now does the answer arrive; the countdown starts from the answer and not from the
    // press.
    fn->pending->complete(Value(true));
    scene.host.pumpAndSettle();
    EXPECT_FALSE(adminTextRect(scene.host, u"（30 s）"_s).isEmpty());
}

namespace {

// Like `loginDoc`, this puts `extra` last so that repeated keys replace the defaults. The id is 5
// because 3 and 4 are used for the dialog and the column that some cases wrap around the field.
QString dialogField(const QString& extra) {
    return uR"({"componentType":"AdminDialogTextFieldT","componentId":5,"componentAlias":"qty","hintText":"数量",)"
           uR"("maxLines":1,"height":34.0,"autofocus":false,"isDialog":true,"isClear":true,"isMinin":false,)"
           uR"("isBorder":false,"autoSelectAll":false)"_s +
           extra + u"}"_s;
}

// Places the child directly in the dialog. That is the arrangement in which Enter confirms, so a
// case that needs a layer in between has to add it to `child`.
QString inDialog(const QString& child) {
    return uR"({"componentType":"BaseDialogT","componentId":3,"componentAlias":"dlg","title":"数量",)"
           uR"("hiddenTitle":false,"child":)"_s +
           child + u"}"_s;
}

// The cast is unchecked: the scene's document must have this type of field under id 5.
AdminDialogTextFieldT* dialogFieldOf(AppScene& scene) {
    return static_cast<AdminDialogTextFieldT*>(scene.byId(5));
}

// Moves the focus through the node and not with a tap, because a tap would also place the caret
// and disturb the tests that look at the selection.
void focusField(AppScene& scene, bool focus) {
    auto& node = *dialogFieldOf(scene)->focusNode;
    focus ? node.requestFocus() : node.unfocus();
    scene.host.pumpAndSettle();
}

} // namespace

// When the focus comes, the box is emptied only for exactly "0" or "0.00". Near matches such as
// "0.0", "00" or a zero with a leading space stay, so this is a comparison of texts and not of
// numbers.
TEST(AdminDialogTextFieldView, OnlyAShownZeroGivesWayWhenTheFocusComes) {
    struct Case {
        QString data;
        QString shownAfterFocus;
    };
    const Case cases[] = {{u"0"_s, u""_s},    {u"0.00"_s, u""_s}, {u"0.0"_s, u"0.0"_s},
                          {u"00"_s, u"00"_s}, {u" 0"_s, u" 0"_s}, {u"12"_s, u"12"_s}};
    for (const auto& c : cases) {
        AppScene scene(dialogField(uR"(,"autofocus":true,"data":")"_s + c.data + u"\""_s));
        scene.show();
        EXPECT_EQ(dialogFieldOf(scene)->controller->text(), c.shownAfterFocus) << c.data.toStdString();
        // The box and `data` differ on purpose at this point: merely entering the field must not
        // change the document's value.
        EXPECT_EQ(scene.byId(5)->getValue(u"data"_s).toString(), c.data) << "data keeps it until the user types";
    }
}

// Without autofocus, showing the field runs no event. After that each change of focus runs one
// with the new state, and the whole text gets selected on leaving as well as on entering.
TEST(AdminDialogTextFieldView, FocusChangesReachTheScriptAndSelectTheText) {
    AppScene scene(dialogField(uR"(,"data":"123","autoSelectAll":true)"_s));
    auto* fn = scene.lib->define(u"__qty_onFocusChanged"_s);
    scene.show();
    EXPECT_TRUE(fn->calls.empty());
    for (const bool focus : {true, false}) {
        // Puts the caret inside the text before each change, so a selection from 0 to 3 can only
        // come from the change itself and not from the previous round.
        dialogFieldOf(scene)->controller->setSelection(kit::TextSelection::collapsed(1));
        focusField(scene, focus);
        const kit::TextSelection sel = dialogFieldOf(scene)->controller->selection();
        EXPECT_EQ(sel.start(), 0) << focus;
        EXPECT_EQ(sel.end(), 3) << focus;
    }
    ASSERT_EQ(fn->calls.size(), 2u);
    EXPECT_EQ(fn->calls[0].args[0], Value(true));
    EXPECT_EQ(fn->calls[1].args[0], Value(false));
}

TEST(AdminDialogTextFieldView, EnterConfirmsOnlyTheDialogThatHoldsTheFieldDirectly) {
    struct Case {
        QString doc;
        std::size_t confirms;
    };
    // The cases differ in one thing each: the field directly in the dialog, the same field with a
    // column in between, and a field of three lines, where Enter belongs to the text.
    const Case cases[] = {
        {inDialog(dialogField(uR"(,"data":"2")"_s)), 1},
        {inDialog(uR"({"componentType":"ColumnT","componentId":4,"children":[)"_s + dialogField(uR"(,"data":"2")"_s) +
                  u"]}"_s),
         0},
        {inDialog(dialogField(uR"(,"data":"2","maxLines":3)"_s)), 0},
    };
    for (const auto& c : cases) {
        AppScene scene(c.doc, {400, 400});
        auto* confirm = scene.lib->define(u"__dlg_onConfirm"_s);
        scene.show();
        // The key goes to whatever has the focus, and the field does not take it by itself here.
        focusField(scene, true);
        scene.host.sendKey(Qt::Key_Return);
        scene.host.pumpAndSettle();
        EXPECT_EQ(confirm->calls.size(), c.confirms) << c.doc.toStdString();
        // Separates the multi-line case from the one with the column; both expect no confirmation,
        // but only this one gains a line break.
        if (c.confirms == 0 && c.doc.contains(u"\"maxLines\":3"_s)) {
            EXPECT_EQ(dialogFieldOf(scene)->controller->text(), u"2\n"_s) << "a new line instead";
        }
        if (c.confirms) {
            EXPECT_EQ(scene.byId(5)->getValue(u"data"_s).toString(), u"2"_s) << "submitting changes no text";
            scene.host.image().save(QDir::temp().filePath(u"admin_dialog_field.png"_s));
        }
    }
}

// The box is as high as `height` says; without one (absent or null) as high as its content, not the dialog's
// whole body.
TEST(AdminDialogTextFieldView, WithoutAHeightTheBoxIsAsHighAsItsContent) {
    struct Case {
        const char* name;
        QString height;
        std::optional<double> boxHeight; // none: the text field's own
    };
    const Case cases[] = {
        {"34", uR"("height":34.0)"_s, 34},
        {"60", uR"("height":60.0)"_s, 60},
        {"null", uR"("height":null)"_s, std::nullopt},
        {"absent", uR"("hintText":"数量")"_s, std::nullopt},
    };
    std::optional<double> width;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString field = dialogField(uR"(,"data":"12")"_s);
        // For "absent" the height pair is swapped for a second hint text, so the key is really
        // missing while the commas around it still fit.
        field.replace(uR"("height":34.0)"_s, c.height);
        AppScene scene(inDialog(field), {400, 640});
        scene.show();
        const auto fields = scene.host.findElementsOfType<kit::TextField>();
        ASSERT_EQ(fields.size(), 1u);
        const kit::Rect content = adminBoxRect(fields[0]);
        // This rectangle belongs to the whole component, margin included, while `content` is the
        // inner text field alone.
        const kit::Rect box = scene.rect(5);
        // The dialog's margin of 8 above the box is the component's too.
        EXPECT_EQ(box.height() - 8, c.boxHeight.value_or(content.height()));
        EXPECT_LT(content.height(), 40) << "one line of text";
        // The first case sets the width that all later cases are measured against.
        if (!width) width = box.width();
        EXPECT_EQ(box.width(), *width) << "as wide whatever its height";
    }
}

// The icon needs both text and the `isClear` flag; taking away either one removes it.
TEST(AdminDialogTextFieldView, TheClearIconEmptiesTheBoxAndData) {
    struct Case {
        QString extra;
        std::size_t icons;
    };
    const Case cases[] = {
        {uR"(,"data":"abc")"_s, 1}, {uR"(,"data":"abc","isClear":false)"_s, 0}, {uR"(,"data":"")"_s, 0}};
    for (const auto& c : cases) {
        AppScene scene(dialogField(c.extra));
        scene.show();
        EXPECT_EQ(loginIcons(scene).size(), c.icons) << c.extra.toStdString();
    }
    AppScene scene(dialogField(uR"(,"data":"abc")"_s));
    auto* fn = scene.lib->define(u"__qty_onChanged"_s);
    scene.show();
    // The icon clears the box, `data` and itself in one tap, and this counts as one edit with one
    // event, as if the user had deleted the text.
    scene.host.tap(adminBoxRect(loginIcons(scene)[0]).center());
    scene.host.pumpAndSettle();
    EXPECT_TRUE(loginIcons(scene).empty());
    EXPECT_EQ(dialogFieldOf(scene)->controller->text(), QString());
    EXPECT_EQ(scene.byId(5)->getValue(u"data"_s).toString(), QString());
    EXPECT_EQ(fn->calls.size(), 1u);
}

// Follows one field from a null text through typing, a rebuild and a clone. The typed text lives
// in the controller, which must survive the rebuild; a new one would also lose the focus.
TEST(AdminDialogTextFieldView, TypingWritesDataAndTheTextOutlivesRebuilds) {
    AppScene scene(dialogField(uR"(,"data":null)"_s));
    auto* fn = scene.lib->define(u"__qty_onChanged"_s);
    QStringList during;
    fn->onCall = [&](const RecordingFunction::Call&) { during << scene.byId(5)->getValue(u"data"_s).toString(); };
    scene.show();
    EXPECT_TRUE(scene.byId(5)->getValue(u"data"_s).isNull()) << "an absent text stays null";
    focusField(scene, true);
    scene.host.sendKey(0, u"7"_s);
    scene.host.sendKey(0, u"5"_s);
    scene.host.pump();
    // Each key is written to `data` before its event, so the two events see "7" and then "75".
    EXPECT_EQ(during, (QStringList{u"7"_s, u"75"_s}));
    scene.byId(5)->setValue(u"hintText"_s, Value(u"件数"_s));
    settleRebuilds(scene);
    EXPECT_EQ(dialogFieldOf(scene)->controller->text(), u"75"_s);
    EXPECT_TRUE(dialogFieldOf(scene)->focusNode->hasFocus()) << "the kept node keeps the focus";
    // The document may leave `data` null, but a script may not set it to null afterwards.
    EXPECT_THROW(scene.byId(5)->setValue(u"data"_s, Value()), ComponentTypeError);
    CloneMap map;
    const ComponentRef copy = scene.byId(5)->clone(nullptr, {}, -1, map);
    // The copy starts with the text currently in the box but has a controller of its own. With a
    // shared one, typing into either field would change both.
    EXPECT_EQ(static_cast<AdminDialogTextFieldT&>(*copy).controller->text(), u"75"_s);
    EXPECT_NE(static_cast<AdminDialogTextFieldT&>(*copy).controller, dialogFieldOf(scene)->controller);
}

namespace {

// Keyed by "id" unless `extra` names another key.
QString sheetDoc(const QString& extra) {
    // The default key is added only when `extra` does not mention "idKey", so a case can pass an
    // empty one without the key appearing twice.
    return uR"({"componentType":"AdminBottomSelectT","componentId":3,"componentAlias":"pick","title":"门店",)"
           uR"("showKey":"name","listData":[{"id":1,"name":"A"},{"id":2,"name":"B"}])"_s +
           (extra.contains(u"idKey"_s) ? QString() : uR"(,"idKey":"id")"_s) + extra + u"}"_s;
}

// Shared by the test and the waiting coroutine. `closed` is needed next to `result`, since a null
// result alone could also mean that the sheet is still open.
struct SheetRun {
    bool closed = false;
    Value result;
};

// Both parameters are taken by value on purpose: the coroutine goes on after `openSheet` has
// returned, and references would then point at variables that are gone. A sheet closed without a
// Value leaves the result null.
QCoro::Task<void> awaitSheet(base::Completer<kit::RouteResult> shown, std::shared_ptr<SheetRun> run) {
    const kit::RouteResult r = co_await shown;
    const auto* v = std::any_cast<Value>(&r);
    run->result = v ? *v : Value();
    run->closed = true;
}

// The component shown in a modal bottom sheet over an empty page, as the scripts' sheet function shows it.
std::shared_ptr<SheetRun> openSheet(AppScene& scene) {
    // Filled in when the frame builds its first route, so the frame has to be settled before the
    // pointer is used to show the sheet.
    kit::BuildContext* page = nullptr;
    scene.host.setRoot(kit::make<kit::AppFrame>({.routes = {{u"/"_s, [&page](kit::BuildContext& c) {
                                                                 page = &c;
                                                                 return kit::make<kit::SizedBox>({});
                                                             }}}}));
    scene.host.pumpAndSettle();
    auto run = std::make_shared<SheetRun>();
    // The sheet's builder holds only a weak reference and so does not keep the component alive;
    // the scene owns it and has to outlive the open sheet.
    std::weak_ptr<Component> weak = scene.root;
    // Starts the waiting in the background and returns at once, so the test can tap while the
    // sheet is open. Tapping outside and dragging are switched off, which leaves the sheet's own
    // controls as the way to close it.
    TqNorm::spawn(awaitSheet(kit::showModalBottomSheet(*page, {.builder =
                                                                   [weak](kit::BuildContext&) {
                                                                       auto c = weak.lock();
                                                                       return c->builder();
                                                                   },
                                                               .isDismissible = false,
                                                               .enableDrag = false}),
                             run));
    scene.host.pumpAndSettle();
    return run;
}

QString jsonOf(const Value& v) {
    return QString::fromUtf8(base::jsonEncodeUtf8(v));
}

// Pairs a mark with its label by position: both centres must lie within 2 pixels vertically. The
// first match decides, and a label that is not shown gives false, the same as an unchecked row.
bool checked(AppScene& scene, const QString& label) {
    // The check mark follows its row's text; visible marks sit under a full opacity.
    for (kit::Element* e : scene.host.findElementsOfType<kit::Opacity>()) {
        const auto& o = static_cast<const kit::Opacity&>(e->widget());
        const kit::Rect mark = adminBoxRect(e);
        const kit::Rect text = adminTextRect(scene.host, label);
        if (!text.isEmpty() && std::abs(mark.center().dy - text.center().dy) < 2) return o.props.opacity == 1.0;
    }
    return false;
}

} // namespace

// In single choice the tap on a row does everything 完成 does in multiple choice: it writes the id
// and the entry, runs the event and closes the sheet.
TEST(AdminBottomSelectView, ASingleChoiceWritesTheEntryFiresAndClosesWithTrue) {
    AppScene scene(sheetDoc(uR"(,"isMulti":false)"_s), {400, 640});
    auto* fn = scene.lib->define(u"__pick_onSelected"_s);
    QString during;
    // Keeps the id as it was during the event; checking only after the sheet has closed could not
    // tell whether it was written before or after.
    fn->onCall = [&](const RecordingFunction::Call&) { during = jsonOf(scene.byId(3)->getValue(u"selectedId"_s)); };
    auto run = openSheet(scene);
    EXPECT_FALSE(adminTextRect(scene.host, u"门店"_s).isEmpty());
    scene.host.image().save(QDir::temp().filePath(u"admin_bottom_select.png"_s));
    tapLoginText(scene, u"B"_s);
    EXPECT_EQ(during, u"2"_s) << "written before the event";
    EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedMap"_s)), uR"({"id":2,"name":"B"})"_s);
    EXPECT_EQ(fn->calls.size(), 1u);
    EXPECT_TRUE(run->closed);
    EXPECT_EQ(run->result, Value(true));
}

// The two results are ordered differently: the ids follow the taps, the entries follow the list.
// Tapping B and then A gives [2,1], but the entries come as A, B.
TEST(AdminBottomSelectView, MultipleChoiceReportsTapOrderAndListOrder) {
    struct Case {
        QString extra;
        QStringList taps;
        QString ids;
        QString maps;
    };
    // The third case has an empty id key, so an entry itself serves as its id. The fourth starts
    // from a given [1] and adds 2 behind it.
    const Case cases[] = {
        {uR"(,"isMulti":true)"_s, {u"B"_s, u"A"_s}, u"[2,1]"_s, uR"([{"id":1,"name":"A"},{"id":2,"name":"B"}])"_s},
        {uR"(,"isMulti":true)"_s, {u"B"_s, u"B"_s}, u"[]"_s, u"[]"_s},
        {uR"(,"isMulti":true,"idKey":"")"_s, {u"B"_s}, uR"([{"id":2,"name":"B"}])"_s, uR"([{"id":2,"name":"B"}])"_s},
        {uR"(,"isMulti":true,"selectedId":[1])"_s,
         {u"B"_s},
         u"[1,2]"_s,
         uR"([{"id":1,"name":"A"},{"id":2,"name":"B"}])"_s},
    };
    for (const auto& c : cases) {
        AppScene scene(sheetDoc(c.extra), {400, 640});
        auto* fn = scene.lib->define(u"__pick_onSelected"_s);
        auto run = openSheet(scene);
        for (const QString& t : c.taps)
            tapLoginText(scene, t);
        EXPECT_TRUE(fn->calls.empty()) << "nothing is reported before 完成";
        tapLoginText(scene, u"完成"_s);
        EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedId"_s)), c.ids) << c.extra.toStdString();
        EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedMap"_s)), c.maps) << c.extra.toStdString();
        EXPECT_EQ(fn->calls.size(), 1u);
        EXPECT_EQ(run->result, Value(true));
    }
}

// The close icon fires nothing and writes nothing; in multiple choice the rows toggled before it stay toggled in the
// list that `selectedId` held, which the sheet toggles itself.
TEST(AdminBottomSelectView, TheCloseIconReportsAndWritesNothing) {
    struct Case {
        QString extra;
        QStringList taps; // rows toggled before the close icon
        QString ids;      // selectedId after it
    };
    const Case cases[] = {
        {uR"(,"isMulti":false)"_s, {}, u"null"_s},
        {uR"(,"isMulti":true,"selectedId":[1])"_s, {u"B"_s}, u"[1,2]"_s},
        {uR"(,"isMulti":true)"_s, {u"B"_s}, u"null"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        AppScene scene(sheetDoc(c.extra), {400, 640});
        auto* fn = scene.lib->define(u"__pick_onSelected"_s);
        // Taken before the sheet opens, this refers to the same list as the component's value.
        // That is what lets the check below see the toggles while the sheet is still open.
        const Value given = scene.byId(3)->getValue(u"selectedId"_s);
        auto run = openSheet(scene);
        for (const QString& t : c.taps)
            tapLoginText(scene, t);
        // A list given in advance shows each toggle at once.
        if (given.asList()) EXPECT_EQ(jsonOf(given), c.ids);
        std::vector<kit::Element*> icons;
        // The sheet also draws check icons; the close icon is told apart by its size of 24.
        for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
            if (static_cast<const kit::Icon&>(e->widget()).props.size == 24) icons.push_back(e);
        ASSERT_EQ(icons.size(), 1u);
        scene.host.tap(adminBoxRect(icons[0]).center());
        scene.host.pumpAndSettle();
        EXPECT_TRUE(fn->calls.empty());
        EXPECT_TRUE(run->closed);
        // Null here, while `closed` is true, is how a caller tells giving up from a completed
        // choice.
        EXPECT_TRUE(run->result.isNull());
        EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedId"_s)), c.ids);
        EXPECT_TRUE(scene.byId(3)->getValue(u"selectedMap"_s).isNull());
    }
}

// A single choice holds the bare id and a multiple choice a list of ids, so both forms have to
// find their rows. With no selection given no row may look checked.
TEST(AdminBottomSelectView, AGivenSelectionShowsItsCheckMark) {
    struct Case {
        QString extra;
        bool a;
        bool b;
    };
    const Case cases[] = {
        {uR"(,"isMulti":false,"selectedId":2)"_s, false, true},
        {uR"(,"isMulti":true,"selectedId":[1,2])"_s, true, true},
        {uR"(,"isMulti":false)"_s, false, false},
    };
    for (const auto& c : cases) {
        AppScene scene(sheetDoc(c.extra), {400, 640});
        openSheet(scene);
        EXPECT_EQ(checked(scene, u"A"_s), c.a) << c.extra.toStdString();
        EXPECT_EQ(checked(scene, u"B"_s), c.b) << c.extra.toStdString();
    }
    // With no entries to tap, 完成 must still work: it reports an empty list and runs the event
    // once.
    AppScene empty(uR"({"componentType":"AdminBottomSelectT","componentId":3,"componentAlias":"pick","title":"空",
        "showKey":"name","listData":[],"isMulti":true})"_s,
                   {400, 640});
    auto* fn = empty.lib->define(u"__pick_onSelected"_s);
    openSheet(empty);
    tapLoginText(empty, u"完成"_s);
    EXPECT_EQ(jsonOf(empty.byId(3)->getValue(u"selectedMap"_s)), u"[]"_s);
    EXPECT_EQ(fn->calls.size(), 1u);
}

// A keyboard user reaches every control of the sheet with Tab and works it with Enter and Space: the rows, 完成 and
// the close icon, whose rows and icon took only taps.
TEST(AdminBottomSelectView, TheKeyboardWorksEveryControlOfTheSheet) {
    {
        AppScene scene(sheetDoc(uR"(,"isMulti":false)"_s), {400, 640});
        auto* fn = scene.lib->define(u"__pick_onSelected"_s);
        auto run = openSheet(scene);
        // The row is found through the position of its text, so the row around it must be what
        // takes the focus.
        ASSERT_TRUE(tabTo(scene.host, adminTextRect(scene.host, u"B"_s).center()));
        scene.host.sendKey(Qt::Key_Return);
        scene.host.pumpAndSettle();
        EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedId"_s)), u"2"_s);
        EXPECT_EQ(fn->calls.size(), 1u);
        EXPECT_TRUE(run->closed);
    }
    {
        AppScene scene(sheetDoc(uR"(,"isMulti":true)"_s), {400, 640});
        auto* fn = scene.lib->define(u"__pick_onSelected"_s);
        openSheet(scene);
        // B is toggled before A, so the expected ids [2,1] show that the keyboard keeps the order
        // of the picks just as taps do.
        for (const QString& row : {u"B"_s, u"A"_s}) {
            ASSERT_TRUE(tabTo(scene.host, adminTextRect(scene.host, row).center())) << row.toStdString();
            scene.host.sendKey(Qt::Key_Space);
        }
        ASSERT_TRUE(tabTo(scene.host, adminTextRect(scene.host, u"完成"_s).center()));
        scene.host.sendKey(Qt::Key_Return);
        scene.host.pumpAndSettle();
        EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedId"_s)), u"[2,1]"_s);
        EXPECT_EQ(fn->calls.size(), 1u);
    }
    // The close icon needs a sheet of its own, since the choice in the first block has already
    // closed that one.
    AppScene scene(sheetDoc(uR"(,"isMulti":false)"_s), {400, 640});
    auto run = openSheet(scene);
    kit::Rect close;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
        if (static_cast<const kit::Icon&>(e->widget()).props.size == 24) close = adminBoxRect(e);
    ASSERT_TRUE(tabTo(scene.host, close.center()));
    scene.host.sendKey(Qt::Key_Space);
    scene.host.pumpAndSettle();
    EXPECT_TRUE(run->closed);
    EXPECT_TRUE(run->result.isNull());
}

namespace {

// The list, its two keys and the `multipleSelected` flag are left out here; every case has to
// bring them in `extra`.
QString optionsDoc(const QString& extra) {
    return uR"({"componentType":"AdminMultiItemT","componentId":3,"componentAlias":"opts","showValueJoin":",",)"
           uR"("remarkKey":"","isForm":false,"isLeft":false)"_s +
           extra + u"}"_s;
}

const QString kRecords = uR"(,"listData":[{"id":1,"name":"现金"},{"id":2,"name":"扫码"},{"id":3,"name":"挂账"}],)"
                         uR"("nameKey":"name","valueKey":"id")"_s;
// Numbers instead of records. With both keys empty an entry is its own label and its own value, so
// tapping "2" selects the number 2.
const QString kPlain = uR"(,"listData":[1,2,3],"nameKey":"","valueKey":"")"_s;

} // namespace

// The value keeps the order of the taps while the text follows the list: 挂账 and then 现金 give
// [3,1], but "现金,挂账".
TEST(AdminMultiItemView, TapsBuildTheSelectionAndItsText) {
    struct Case {
        QString extra;
        QStringList taps;
        QString value;
        QString shown;
    };
    // In single choice a tap on another entry replaces the selection, and a tap on the selected
    // one clears it. The last case gives two values to a single choice: tapping one of them
    // empties the whole selection and does not leave the other.
    const Case cases[] = {
        {kPlain + uR"(,"multipleSelected":true)"_s, {u"2"_s, u"3"_s}, u"[2,3]"_s, u"2,3"_s},
        {kRecords + uR"(,"multipleSelected":true)"_s, {u"挂账"_s, u"现金"_s}, u"[3,1]"_s, u"现金,挂账"_s},
        {kRecords + uR"(,"multipleSelected":true,"value":[2])"_s, {u"扫码"_s}, u"[]"_s, u""_s},
        {kRecords + uR"(,"multipleSelected":false)"_s, {u"扫码"_s, u"现金"_s}, u"[1]"_s, u"现金"_s},
        {kRecords + uR"(,"multipleSelected":false)"_s, {u"扫码"_s, u"扫码"_s}, u"[]"_s, u""_s},
        {kRecords + uR"(,"multipleSelected":false,"value":[1,2])"_s, {u"扫码"_s}, u"[]"_s, u""_s},
    };
    for (const auto& c : cases) {
        AppScene scene(optionsDoc(c.extra));
        auto* fn = scene.lib->define(u"__opts_onTap"_s);
        scene.show();
        for (const QString& t : c.taps)
            tapLoginText(scene, t);
        EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"value"_s)), c.value) << c.extra.toStdString();
        EXPECT_EQ(scene.byId(3)->getValue(u"showValue"_s).toString(), c.shown) << c.extra.toStdString();
        // Every tap runs the event, those that unpick included, and its two arguments match the
        // component's value and text.
        ASSERT_EQ(fn->calls.size(), static_cast<std::size_t>(c.taps.size()));
        EXPECT_EQ(jsonOf(fn->calls.back().args[0]), c.value);
        EXPECT_EQ(fn->calls.back().args[1], Value(c.shown));
    }
}

TEST(AdminMultiItemView, MarksFollowTheSelectionAndASetValueRestartsFromIt) {
    AppScene scene(optionsDoc(kRecords + uR"(,"multipleSelected":true,"value":[1,2])"_s));
    scene.show();
    // Gives one flag per row in list order, true for blue. It reads the widgets anew on each call,
    // so it can be used again after a rebuild.
    const auto marks = [&] {
        QList<bool> out;
        for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
            out << (static_cast<const kit::Icon&>(e->widget()).props.color == kit::Color(0xFF2196F3));
        return out;
    };
    EXPECT_EQ(marks(), (QList<bool>{true, true, false}));
    // The new value replaces the old picks completely. The next tap then builds on [3] and gives
    // [3,1]; had the widget kept its own selection, 1 and 2 would still be in it.
    scene.byId(3)->setValue(u"value"_s, base::jsonDecode(u"[3]"_s));
    settleRebuilds(scene);
    EXPECT_EQ(marks(), (QList<bool>{false, false, true}));
    tapLoginText(scene, u"现金"_s);
    EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"value"_s)), u"[3,1]"_s);
    // Three plain rows of 42 each; rows in the form style are at least 50 high, as the next test
    // shows.
    EXPECT_EQ(scene.rect(3).height(), 3 * 42.0);
}

// Only the first record has the field named by `remarkKey`, so the second row also covers a record
// without a remark.
TEST(AdminMultiItemView, LeftMarksFormRowsAndRemarks) {
    AppScene scene(optionsDoc(uR"(,"listData":[{"id":1,"name":"现金","memo":"找零"},{"id":2,"name":"扫码"}],)"
                              uR"("nameKey":"name","valueKey":"id","remarkKey":"memo","isForm":true,"isLeft":true,)"
                              uR"("multipleSelected":false)"_s));
    scene.show();
    const auto icons = scene.host.findElementsOfType<kit::Icon>();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_LT(adminBoxRect(icons[0]).left, adminTextRect(scene.host, u"现金"_s).left) << "the mark comes first";
    EXPECT_FALSE(adminTextRect(scene.host, u"找零"_s).isEmpty());
    EXPECT_GE(scene.rect(3).height(), 2 * 50.0);
    scene.host.image().save(QDir::temp().filePath(u"admin_multi_item.png"_s));
}

namespace {

// Three zones: one with two desks, one with a single desk and one with none. The empty zone
// matters, because every mark list below has to account for it as a third entry.
QString desksDoc(const QString& extra) {
    return uR"({"componentType":"AdminExpansionPanelSelectT","componentId":3,"componentAlias":"desks",)"
           uR"("mainKey":"desk","menuKey":"menu","listData":[)"
           uR"({"menu_name":"一区","desk":[{"id":31,"desk_name":"第一个"},{"id":32,"desk_name":"第二个"}]},)"
           uR"({"menu_name":"二区","desk":[{"id":34,"desk_name":"第三个"}]},{"menu_name":"空区","desk":[]}])"_s +
           extra + u"}"_s;
}

// The zone marks in list order: true for blue.
QList<bool> zoneMarks(AppScene& scene) {
    QList<bool> out;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>()) {
        const auto& icon = static_cast<const kit::Icon&>(e->widget());
        // The comparison with the check icon keeps out any other icons the panels draw, such as
        // those for opening them.
        if (icon.props.icon == iconDataFromJson(Value(u"check_circle"_s)))
            out << (icon.props.color == kit::Color(0xFF2196F3));
    }
    return out;
}

// Counts only the check icons, so `zone` is the zone's place in the list. The ASSERT stops this
// helper before it would read past the end.
void tapZoneMark(AppScene& scene, int zone) {
    QList<kit::Element*> marks;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
        if (static_cast<const kit::Icon&>(e->widget()).props.icon == iconDataFromJson(Value(u"check_circle"_s)))
            marks << e;
    ASSERT_GT(marks.size(), zone);
    scene.host.tap(adminBoxRect(marks[zone]).center());
    scene.host.pumpAndSettle();
}

void openZone(AppScene& scene, int zone) {
    const auto lists = scene.host.findElementsOfType<kit::ExpansionPanelList>();
    ASSERT_EQ(lists.size(), 1u);
    // Calls the list's callback directly instead of looking for something to tap. The false goes
    // with a zone that is closed so far; the callers use this only to open one.
    static_cast<const kit::ExpansionPanelList&>(lists[0]->widget()).props.expansionCallback(zone, false);
    scene.host.pumpAndSettle();
}

} // namespace

// A zone is blue when all its desks are picked. That holds for the empty zone from the start, so
// the third mark is true in every case, even with nothing selected.
TEST(AdminExpansionPanelSelectView, MarksStartFromThePresetPicks) {
    struct Case {
        QString extra;
        QList<bool> marks;
    };
    const Case cases[] = {
        {QString(), {false, false, true}},
        {uR"(,"selectedIdList":[34])"_s, {false, true, true}},
        {uR"(,"selectedIdList":[31,32])"_s, {true, false, true}},
    };
    for (const auto& c : cases) {
        AppScene scene(desksDoc(c.extra), {400, 600});
        scene.show();
        EXPECT_EQ(zoneMarks(scene), c.marks) << c.extra.toStdString();
        EXPECT_TRUE(adminTextRect(scene.host, u"第一个"_s).isEmpty()) << "zones start closed";
    }
}

// Zone marks and desks change the same selection, but only a desk tap writes it to the component
// and runs the event. The mark's pick of 34 is therefore first seen in the report for the tap on
// 32.
TEST(AdminExpansionPanelSelectView, DeskTapsReportTheWholeSelection) {
    AppScene scene(desksDoc({}), {400, 600});
    auto* fn = scene.lib->define(u"__desks_onSelected"_s);
    scene.show();
    tapZoneMark(scene, 1);
    EXPECT_TRUE(fn->calls.empty()) << "a zone mark reports nothing";
    EXPECT_EQ(zoneMarks(scene), (QList<bool>{false, true, true}));
    openZone(scene, 0);
    const kit::Rect first = adminTextRect(scene.host, u"第一个"_s), second = adminTextRect(scene.host, u"第二个"_s);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NEAR(first.center().dy, second.center().dy, 1) << "side by side";
    tapLoginText(scene, u"第二个"_s);
    EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedIdList"_s)), u"[34,32]"_s);
    // With 31 added, both desks of the first zone are picked and its mark turns blue; unpicking 32
    // turns it grey again and leaves [34,31].
    tapLoginText(scene, u"第一个"_s);
    EXPECT_EQ(zoneMarks(scene), (QList<bool>{true, true, true}));
    tapLoginText(scene, u"第二个"_s);
    EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedIdList"_s)), u"[34,31]"_s);
    EXPECT_EQ(zoneMarks(scene), (QList<bool>{false, true, true}));
    // Three desk taps, three events; the tap on the zone mark is not among them.
    EXPECT_EQ(fn->calls.size(), 3u);
    scene.host.image().save(QDir::temp().filePath(u"admin_desks.png"_s));
    // The key is set to the value it already has, so nothing changes except that the component is
    // rebuilt.
    scene.byId(3)->setValue(u"menuKey"_s, Value(u"menu"_s));
    settleRebuilds(scene);
    EXPECT_FALSE(adminTextRect(scene.host, u"第一个"_s).isEmpty()) << "a rebuild keeps the open zone";
}

// An empty zone has no desk whose state could set its mark, so the mark keeps a state of its own:
// blue at first, then grey, then blue again.
TEST(AdminExpansionPanelSelectView, AnEmptyZoneFlipsItsMarkAndPicksNothing) {
    AppScene scene(desksDoc(uR"(,"selectedIdList":[31])"_s), {400, 600});
    scene.show();
    for (const bool blue : {false, true}) {
        tapZoneMark(scene, 2);
        EXPECT_EQ(zoneMarks(scene).at(2), blue);
    }
    // Desk 31 is picked already, so the zone is only partly chosen and the tap adds just the
    // missing 32. The later tap on 34 then reports [31,32,34], with 31 in it once.
    tapZoneMark(scene, 0);
    openZone(scene, 1);
    tapLoginText(scene, u"第三个"_s);
    EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedIdList"_s)), u"[31,32,34]"_s)
        << "the zone mark's picks are reported with the next desk tap, without duplicates";
}

TEST(AdminExpansionPanelSelectView, TheKeyboardReachesTheMarksAndTheDesks) {
    AppScene scene(desksDoc({}), {400, 600});
    auto* fn = scene.lib->define(u"__desks_onSelected"_s);
    scene.show();
    QList<kit::Rect> marks;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>())
        if (static_cast<const kit::Icon&>(e->widget()).props.icon == iconDataFromJson(Value(u"check_circle"_s)))
            marks << adminBoxRect(e);
    // These rectangles hold only while all zones are closed, so the mark is used before a zone is
    // opened and moves those below it.
    ASSERT_EQ(marks.size(), 3);
    ASSERT_TRUE(tabTo(scene.host, marks[1].center()));
    scene.host.sendKey(Qt::Key_Space);
    EXPECT_EQ(zoneMarks(scene), (QList<bool>{false, true, true}));
    openZone(scene, 0);
    ASSERT_TRUE(tabTo(scene.host, adminTextRect(scene.host, u"第二个"_s).center()));
    scene.host.sendKey(Qt::Key_Return);
    scene.host.pumpAndSettle();
    EXPECT_EQ(jsonOf(scene.byId(3)->getValue(u"selectedIdList"_s)), u"[34,32]"_s);
    EXPECT_EQ(fn->calls.size(), 1u);
}

namespace {

// The records are given unnested; the component builds the levels from their `id` and `parent_id`.
QString tabsDoc(const QString& records, const QString& extra = {}) {
    return uR"({"componentType":"AdminMultiTabsSelectT","componentId":3,"componentAlias":"area","title":"地区",)"
           uR"("showKey":"name","listData":)"_s +
           records + extra + u"}"_s;
}

// The longest branch, 浙江, 杭州, 西湖区, has three levels and so sets the number of tabs, while 江苏 ends
// after two. The parent 77 of the last record does not exist, which leaves that record without a
// place.
const QString kTree = uR"([{"id":1,"parent_id":0,"name":"浙江"},{"id":2,"parent_id":0,"name":"江苏"},)"
                      uR"({"id":11,"parent_id":1,"name":"杭州"},{"id":111,"parent_id":11,"name":"西湖区"},)"
                      uR"({"id":21,"parent_id":2,"name":"南京"},{"id":9,"parent_id":77,"name":"孤儿"}])"_s;

// A tab without a text appears as an empty string, so the list always has as many entries as there
// are levels.
QStringList tabTexts(AppScene& scene) {
    QStringList out;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Tab>())
        out << static_cast<const kit::Tab&>(e->widget()).props.text.value_or(QString());
    return out;
}

// Hands the index straight to the bar's callback, which also allows choosing a tab that has not
// been opened yet.
void tapTab(AppScene& scene, int t) {
    const auto bars = scene.host.findElementsOfType<kit::TabBar>();
    ASSERT_EQ(bars.size(), 1u);
    static_cast<const kit::TabBar&>(bars[0]->widget()).props.onTap(t);
    scene.host.pumpAndSettle();
}

} // namespace

// All records sit on the first level, so there is one tab and every record is an end point: a
// single tap writes id and name, runs the event and closes the sheet.
TEST(AdminMultiTabsSelectView, AFlatListFinishesAtOnce) {
    AppScene scene(tabsDoc(uR"([{"id":1,"parent_id":0,"name":"现金"},{"id":2,"parent_id":0,"name":"扫码"}])"_s),
                   {400, 640});
    auto* fn = scene.lib->define(u"__area_onSelected"_s);
    auto run = openSheet(scene);
    EXPECT_EQ(tabTexts(scene), QStringList{u"请选择"_s});
    tapLoginText(scene, u"扫码"_s);
    EXPECT_EQ(scene.byId(3)->getValue(u"selectedId"_s), Value(std::int64_t(2)));
    EXPECT_EQ(scene.byId(3)->getValue(u"selectedName"_s), Value(u"扫码"_s));
    EXPECT_EQ(fn->calls.size(), 1u);
    EXPECT_TRUE(run->closed);
    EXPECT_EQ(run->result, Value(true));
}

TEST(AdminMultiTabsSelectView, LevelsOpenOneByOneAndTabsGoBack) {
    AppScene scene(tabsDoc(kTree), {400, 640});
    auto* fn = scene.lib->define(u"__area_onSelected"_s);
    auto run = openSheet(scene);
    EXPECT_EQ(tabTexts(scene), (QStringList{u"请选择"_s, u""_s, u""_s}));
    EXPECT_TRUE(adminTextRect(scene.host, u"孤儿"_s).isEmpty()) << "a record under no placed node is not shown";
    // The third level has no records to show before something is picked on the two above it.
    tapTab(scene, 2);
    EXPECT_FALSE(adminTextRect(scene.host, u"浙江"_s).isEmpty()) << "an unopened tab changes nothing";
    tapLoginText(scene, u"浙江"_s);
    tapLoginText(scene, u"杭州"_s);
    EXPECT_EQ(tabTexts(scene), (QStringList{u"浙江"_s, u"杭州"_s, u"请选择"_s}));
    scene.host.image().save(QDir::temp().filePath(u"admin_multi_tabs.png"_s));
    tapTab(scene, 0);
    EXPECT_FALSE(adminTextRect(scene.host, u"江苏"_s).isEmpty());
    EXPECT_EQ(scene.host.findElementsOfType<kit::Icon>().size(), 2u) << "the close icon and the picked row's check";
    // Picking again on an upper level resets only the next one: the first tab takes the new name,
    // the second goes back to 请选择, and the third still has that text from before.
    tapLoginText(scene, u"江苏"_s);
    EXPECT_EQ(tabTexts(scene), (QStringList{u"江苏"_s, u"请选择"_s, u"请选择"_s})) << "deeper tabs keep their text";
    // 南京 has no records below it, so the choice ends here on the second level although the sheet
    // has three tabs.
    tapLoginText(scene, u"南京"_s);
    EXPECT_EQ(scene.byId(3)->getValue(u"selectedName"_s), Value(u"南京"_s));
    EXPECT_EQ(fn->calls.size(), 1u);
    EXPECT_TRUE(run->closed);
    // The levels are stored in the records themselves, as "child" lists, and go into the saved
    // document with them.
    EXPECT_TRUE(base::jsonEncodeUtf8(scene.byId(3)->toJson()).contains("\"child\""));
}

TEST(AdminMultiTabsSelectView, LoopingLinksNeitherHangNorNest) {
    // In the first list a record has id 0 and names 0 as its parent, so it would contain itself.
    // In the second the id 1 appears twice, and its second record sits below its own grandchild
    // level: 1, 2, 1 again.
    const QString records[] = {
        uR"([{"id":0,"parent_id":0,"name":"根"},{"id":5,"parent_id":0,"name":"五"}])"_s,
        uR"([{"id":1,"parent_id":0,"name":"甲"},{"id":2,"parent_id":1,"name":"乙"},{"id":1,"parent_id":2,"name":"丙"}])"_s,
    };
    for (const QString& r : records) {
        AppScene scene(tabsDoc(r), {400, 640});
        openSheet(scene);
        EXPECT_FALSE(tabTexts(scene).isEmpty()) << r.toStdString();
        // Encoding walks through all nested lists, so records linked in a ring would keep it from
        // ever finishing.
        EXPECT_FALSE(base::jsonEncodeUtf8(scene.byId(3)->toJson()).isEmpty()) << "the records still encode";
        EXPECT_TRUE(scene.host.errors().empty());
    }
}

// The record list alone has one level; the second tab comes from the extra record's child list.
// Tapping the extra record therefore opens that list and does not finish the choice.
TEST(AdminMultiTabsSelectView, TheExtraRecordLeadsLevelZero) {
    AppScene scene(tabsDoc(uR"([{"id":1,"parent_id":0,"name":"浙江"}])"_s,
                           uR"(,"extraData":{"id":-1,"name":"全部","child":[{"id":-2,"name":"全部市"}]})"_s),
                   {400, 640});
    openSheet(scene);
    EXPECT_EQ(tabTexts(scene).size(), 2) << "its child list adds a level";
    EXPECT_LT(adminTextRect(scene.host, u"全部"_s).top, adminTextRect(scene.host, u"浙江"_s).top);
    tapLoginText(scene, u"全部"_s);
    EXPECT_FALSE(adminTextRect(scene.host, u"全部市"_s).isEmpty());
}

namespace {

// `record` is the whole value of "listData" and may be null; `extra` adds further keys and needs a
// leading comma.
QString cardDoc(const QString& record, const QString& extra = {}) {
    return uR"({"componentType":"AnalysisItemT","componentId":3,"componentAlias":"card","listData":)"_s + record +
           extra + u"}"_s;
}

QStringList cardTexts(AppScene& scene) {
    QStringList out;
    for (const auto& t : testsupport::shownTexts(scene.host))
        out << t.data;
    return out;
}

} // namespace

// Groups of three are counted from the right of the integer part; the sign and the fraction stay
// outside. That is why "-123" must not become "-,123", and why the digits after the point are
// never grouped.
TEST(AnalysisItemView, SplitStrPutsSeparatorsIntoTheIntegerPart) {
    const std::pair<QString, QString> cases[] = {
        {u"1234"_s, u"1,234"_s},   {u"1234567.89"_s, u"1,234,567.89"_s},
        {u"-1000"_s, u"-1,000"_s}, {u"100000"_s, u"100,000"_s},
        {u"999.5"_s, u"999.5"_s},  {u"-123"_s, u"-123"_s},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AnalysisItemM::splitStr(in), out) << in.toStdString();
}

// Only a text that is a finite number as a whole counts as one. A percent sign makes it plain
// text, and the spellings of infinity and NaN are refused although common parsers accept them.
TEST(AnalysisItemView, NumbersAndColoursReadFromTheRecordTexts) {
    const std::pair<QString, std::optional<double>> numbers[] = {
        {u"30328.46"_s, 30328.46},     {u"1e3"_s, 1000.0},       {u"-20.17%"_s, std::nullopt}, {u"NaN"_s, std::nullopt},
        {u"Infinity"_s, std::nullopt}, {u"inf"_s, std::nullopt},
    };
    for (const auto& [text, n] : numbers)
        EXPECT_EQ(AnalysisItemM::numberOf(text), n) << text.toStdString();
    EXPECT_EQ(AnalysisItemM::numberText(12.5, false), u"12.50"_s);
    EXPECT_EQ(AnalysisItemM::numberText(30328.0, true), u"30,328"_s);
    // Whole figures are cut off, not rounded: 99.99 gives 99.
    EXPECT_EQ(AnalysisItemM::numberText(99.99, true), u"99"_s);
    // Colours come as text, in hexadecimal or decimal. 4278190335 is 0xFF0000FF, and -1 taken as
    // 32 bits has every bit set, which is opaque white.
    const std::pair<Value, std::optional<kit::Color>> colours[] = {
        {Value(u"0xFFFF0000"_s), kit::Color(0xFFFF0000)},
        {Value(u"4278190335"_s), kit::Color(0xFF0000FF)},
        {Value(u"-1"_s), kit::Color(0xFFFFFFFF)},
        {Value(u"red"_s), std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& [text, colour] : colours)
        EXPECT_EQ(AnalysisItemM::colorOf(text), colour) << base::textForm(text).toStdString();
}

TEST(AnalysisItemView, TheValueRisesToItsFigureAndMovesFromThePreviousOne) {
    AppScene scene(cardDoc(uR"({"name":"昨日营业额","image":{"title":"营业金额","value":"30328.46",)"
                           uR"("kpi":[{"title":"日环比","value":"-20.17%"}]}})"_s));
    scene.show();
    EXPECT_TRUE(cardTexts(scene).contains(u"30,328.46"_s));
    EXPECT_TRUE(cardTexts(scene).contains(u"-20.17%"_s)) << "KPI values are shown unchanged";
    // Settling at 100 gives the next change a known starting point.
    scene.byId(3)->setValue(u"listData"_s, base::jsonDecode(uR"({"image":{"value":"100"}})"_s));
    settleRebuilds(scene);
    EXPECT_TRUE(cardTexts(scene).contains(u"100"_s));
    scene.byId(3)->setValue(u"listData"_s, base::jsonDecode(uR"({"image":{"value":"50"}})"_s));
    // One frame rebuilds the card, the next starts the count.
    scene.host.pump();
    // The animation's time starts with this frame, so the 600 milliseconds below are counted from
    // here. The figure is then halfway from 100 to 50, at 75.
    scene.host.pump();
    scene.host.pump(std::chrono::milliseconds(600));
    EXPECT_TRUE(cardTexts(scene).contains(u"75"_s)) << cardTexts(scene).join(u'|').toStdString();
    scene.host.pumpAndSettle();
    EXPECT_TRUE(cardTexts(scene).contains(u"50"_s));
    // The text differs but the number does not, so there is nothing to count. The two frames match
    // those above, in which a count would have begun.
    scene.byId(3)->setValue(u"listData"_s, base::jsonDecode(uR"({"image":{"value":"50.0"}})"_s));
    scene.host.pump();
    scene.host.pump();
    EXPECT_FALSE(scene.host.hasScheduledFrame()) << "the same figure starts no count";
    EXPECT_TRUE(cardTexts(scene).contains(u"50"_s));
}

// The card takes its width from the cell around it, and only a figure that does not fit there is
// given a bubble with the full text.
TEST(AnalysisItemView, TheCardFillsItsCellAndAFigureTooWideGivesWayToABubble) {
    const QString wide = uR"({"image":{"value":"123456789012.5"}})"_s;
    const QString usual = uR"({"image":{"value":"30328.46"}})"_s;
    struct Case {
        QString cell;
        QString record;
        double width;
        bool bubble;
    };
    // The same long figure fits into 300 but not into 90. In the sideways scroll view there is no
    // width to fill, so the card falls back to 140 of its own.
    const Case cases[] = {
        {uR"({"componentType":"SizedBoxT","componentId":2,"width":300.0,"height":120.0,"child":)"_s, wide, 300, false},
        {uR"({"componentType":"SizedBoxT","componentId":2,"width":90.0,"height":120.0,"child":)"_s, wide, 90, true},
        {uR"({"componentType":"SingleChildScrollViewT","componentId":2,"scrollDirection":"horizontal","child":)"_s,
         usual, 140, false},
    };
    for (const auto& c : cases) {
        // Each `cell` ends with an open "child" key, so the card's text and one closing brace
        // complete the document.
        AppScene scene(c.cell + cardDoc(c.record) + u"}"_s);
        scene.show();
        EXPECT_EQ(scene.rect(3).width(), c.width) << c.cell.toStdString();
        const auto tips = scene.host.findElementsOfType<SmartTipsM>();
        EXPECT_EQ(tips.size(), c.bubble ? 1u : 0u) << c.cell.toStdString();
        if (c.bubble) {
            // The bubble holds the formatted figure, with separators and two decimals, and not the
            // raw text of the record.
            EXPECT_EQ(static_cast<const SmartTipsM&>(tips[0]->widget()).props.text, u"123,456,789,012.50"_s);
        }
    }
}

// The remark gets its bubble only beside a title: the fourth case has a remark but no title and
// shows none, and `forcedHideTips` suppresses it even with one.
TEST(AnalysisItemView, LinesFollowTheRecordAndTheFlags) {
    struct Case {
        QString record;
        QString extra;
        int bubbles;
        bool nameBelowKpi;
    };
    const Case cases[] = {
        {uR"({"name":"N","remark":"R","image":{"title":"T","kpi":[{"title":"K","value":1}]}})"_s, {}, 1, false},
        {uR"({"remark":"R","image":{"title":"T"}})"_s, {}, 1, false},
        {uR"({"remark":"R","image":{"title":"T"}})"_s, uR"(,"forcedHideTips":true)"_s, 0, false},
        {uR"({"remark":"R","image":{"value":"5"}})"_s, {}, 0, false},
        {uR"({"name":"N","image":{"kpi":[{"title":"K","value":1}]}})"_s, uR"(,"valueAtTop":true)"_s, 0, true},
    };
    for (const auto& c : cases) {
        AppScene scene(cardDoc(c.record, c.extra));
        scene.show();
        scene.host.pumpAndSettle();
        EXPECT_EQ(scene.host.findElementsOfType<SmartTipsM>().size(), static_cast<std::size_t>(c.bubbles))
            << c.record.toStdString();
        if (c.record.contains(u"\"K\""_s)) {
            // `valueAtTop` moves the name from above the KPI line to below it; without the flag
            // the name comes first.
            const bool below = adminTextRect(scene.host, u"N"_s).top > adminTextRect(scene.host, u"K"_s).top;
            EXPECT_EQ(below, c.nameBelowKpi) << c.record.toStdString();
        }
    }
}

// A null record must not fail on its missing fields: no text is drawn, but the card still takes up
// its width.
TEST(AnalysisItemView, AnEmptyRecordShowsTheFrameOnly) {
    AppScene scene(cardDoc(u"null"_s));
    scene.show();
    EXPECT_TRUE(cardTexts(scene).isEmpty());
    EXPECT_GT(scene.rect(3).width(), 0.0);
}
