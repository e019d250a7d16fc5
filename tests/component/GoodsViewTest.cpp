// The permission gate and the goods page components as a user meets them: shown in an application whose script
// functions record their calls, with a stand-in host that records its messages.
#include "ComponentScriptStub.h"

#include <QtCore/QDir>

#include "base/Json.h"
#include "component/middleWidget/TQCustomMenuView.h"
#include "component/middleWidget/TQDataResourceView.h"
#include "component/middleWidget/TQSearcherBoxEx.h"
#include "engine/AppT.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;
using component_test::RecordingFunction;

namespace {

// Records each host message; answers `answer` at once, or, with `hold`, leaves each message's reply to the test.
struct StandInHost {
    // Installs the setting for the whole process, so one host at a time can be in use. The
    // callback keeps this object's address, which is why copying is deleted and why the tests
    // declare the host before the scene: the scene is then destroyed first. With listening false
    // there is no callback at all.
    explicit StandInHost(bool listening = true) {
        VarnSetting setting;
        if (listening)
            setting.hostCallback = [this](HostListen listen) -> QCoro::Task<Value> {
                // Recorded before any reply, so a held question already counts in messages while
                // its answer is pending.
                messages.push_back(listen.data);
                // A copy: the task's promise takes what it returns by move.
                if (!hold) co_return Value(answer);
                // Taken by value, because a later message can grow the vector and move its
                // elements while this coroutine waits. The test completes the element in replies,
                // which also wakes this copy.
                const base::Completer<Value> reply = replies.emplace_back();
                co_return co_await reply;
            };
        else
            setting.hostCallback = nullptr;
        VarnSetting::install(std::move(setting));
    }
    // Puts a default setting back, not the one that was installed before.
    ~StandInHost() { VarnSetting::install(VarnSetting()); }
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    std::vector<Value> messages;
    Value answer = Value(true);
    // Has to be set before the scene is shown to catch the first question, which is sent during
    // show().
    bool hold = false;
    // In the order of the messages. When hold is set from the start, replies[i] answers
    // messages[i].
    std::vector<base::Completer<Value>> replies;
};

// Builds the gate with id 3 around a button with id 4. The arguments kind and once are JSON text:
// an empty string leaves the key out, while "null" writes it with a null value, so both forms can
// be tested. No permissionValue is written, so the first question carries null.
QString gateDoc(const QString& kind, const QString& once, bool withChild = true) {
    return uR"({"componentType":"TQBlocPermissionsAdapterT","componentId":3,"componentAlias":"gate",)"_s +
           (kind.isEmpty() ? QString() : uR"("permissionType":)"_s + kind + u","_s) +
           uR"("permissionsKey":"/goods",)"_s +
           (once.isEmpty() ? QString() : uR"("requestOnlyOnce":)"_s + once + u","_s) +
           (withChild
                ? uR"("child":{"componentType":"AdminButtonT","componentId":4,"componentAlias":"save","text":"保存"})"_s
                : uR"("child":null)"_s) +
           u"}"_s;
}

// Plain pointers to functions defined in the scene's library; use them only while that scene
// lives.
struct GateEvents {
    RecordingFunction* able;
    RecordingFunction* disable;
};

// The script names are made of two underscores, the component's alias, one underscore and the
// event key, so they depend on the alias "gate" in gateDoc(). Call it before show(), which already
// sends the first question.
GateEvents bindGateEvents(AppScene& scene) {
    return {scene.lib->define(u"__gate_onPermissionAble"_s), scene.lib->define(u"__gate_onPermissionDisable"_s)};
}

// Goes by the child's area, not by whether the component exists: byId(4) finds the button in the
// document even while it is hidden.
bool guardedShown(AppScene& scene) {
    return !scene.rect(4).isEmpty();
}

// Needed after show(), a changed value or a completed reply, before the outcome is looked at.
void settleGate(AppScene& scene) {
    scene.host.pump();
    scene.host.pumpAndSettle();
}

} // namespace

// Each case gets its own host and scene, so the counts start at zero. The type column is the
// number sent to the host: "menu" is 0, "widget" 1 and "api" 2. It is not looked at in the cases
// where nothing is asked.
TEST(PermissionsAdapterView, TheAnswerDecidesTheChildAndTheEvent) {
    struct Case {
        QString kind;
        Value answer;
        bool asked;
        std::int64_t type;
        bool shown;
        std::size_t able;
        std::size_t disable;
    };
    const Case cases[] = {
        {uR"("widget")"_s, Value(true), true, 1, true, 1, 0},
        {uR"("menu")"_s, Value(false), true, 0, false, 0, 1},
        // No answer counts as a refusal.
        {uR"("api")"_s, Value(), true, 2, false, 0, 1},
        // An answer of another kind is a failed question: hidden, no event.
        {uR"("widget")"_s, Value(u"yes"_s), true, 1, false, 0, 0},
        // A kind outside the three, or none, asks nothing.
        {uR"("page")"_s, Value(true), false, 0, false, 0, 0},
        {u"null"_s, Value(true), false, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        StandInHost host;
        host.answer = c.answer;
        AppScene scene(gateDoc(c.kind, u"false"_s));
        const GateEvents events = bindGateEvents(scene);
        scene.show();
        settleGate(scene);
        // Asserted, because the check below reads the first message.
        ASSERT_EQ(host.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // Compares the encoded text, which pins the names and order of the message's keys as
            // well as the values.
            EXPECT_EQ(base::jsonEncode(host.messages[0]),
                      uR"({"msg":"wm_permission_request","permission_type":)"_s + QString::number(c.type) +
                          uR"(,"permission_key":"/goods","permission_value":null})"_s);
        }
        EXPECT_EQ(guardedShown(scene), c.shown);
        EXPECT_EQ(events.able->calls.size(), c.able);
        EXPECT_EQ(events.disable->calls.size(), c.disable);
        // Holds for the answer of another kind as well: the failed question hides the child but is
        // not reported as an error.
        EXPECT_TRUE(scene.host.errors().empty());
    }
}

// Counts questions over three builds: the first one and one for each of the two changed values.
// Asked at every build that makes 3, asked once it makes 1.
TEST(PermissionsAdapterView, AskingOnceOrAtEveryBuild) {
    struct Case {
        QString once;
        std::size_t questions;
    };
    // A document without the flag asks at every build, as false does.
    const Case cases[] = {{u"true"_s, 1}, {u"false"_s, 3}, {QString(), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.once.toStdString());
        StandInHost host;
        AppScene scene(gateDoc(uR"("widget")"_s, c.once));
        const GateEvents events = bindGateEvents(scene);
        scene.show();
        settleGate(scene);
        for (const char* value : {"a", "b"}) {
            // The changed key is part of the question, yet with requestOnlyOnce true even a new
            // permission value does not ask again.
            scene.byId(3)->setValue(u"permissionValue"_s, Value(QString::fromLatin1(value)));
            settleGate(scene);
        }
        EXPECT_EQ(host.messages.size(), c.questions);
        // The event follows the answer and not a change of outcome, so three granted questions run
        // it three times though the child was already shown.
        EXPECT_EQ(events.able->calls.size(), c.questions);
        EXPECT_TRUE(guardedShown(scene));
    }
}

// Holds the replies back to look at the gate between question and answer. Before the first answer
// the child is hidden; later the last outcome stands until the new answer arrives.
TEST(PermissionsAdapterView, ARepeatedQuestionKeepsTheLastOutcomeWhilePending) {
    StandInHost host;
    host.hold = true;
    AppScene scene(gateDoc(uR"("widget")"_s, u"false"_s));
    const GateEvents events = bindGateEvents(scene);
    scene.show();
    // Already sent when show() returns, without a further pump. Asserted because replies[0] is
    // completed below.
    ASSERT_EQ(host.replies.size(), 1u);
    EXPECT_FALSE(guardedShown(scene)) << "hidden until the first answer";
    host.replies[0].complete(Value(true));
    settleGate(scene);
    ASSERT_TRUE(guardedShown(scene));
    // Kept to compare identity later. Being shown again would not be enough, since a child that
    // was removed and rebuilt would have lost its state.
    kit::Element* shownChild = scene.host.findElement(kit::objectKey(scene.byId(4)));

    scene.byId(3)->setValue(u"permissionValue"_s, Value(u"x"_s));
    settleGate(scene);
    ASSERT_EQ(host.replies.size(), 2u);
    EXPECT_TRUE(guardedShown(scene)) << "a rebuild does not drop what the user has open in the guarded area";
    // The same element as before the rebuild, so what it holds is still there.
    EXPECT_EQ(scene.host.findElement(kit::objectKey(scene.byId(4))), shownChild);
    EXPECT_EQ(base::jsonEncode(host.messages[1].get(u"permission_value")), uR"("x")"_s);

    // The second answer, a refusal, now replaces the first outcome.
    host.replies[1].complete(Value(false));
    settleGate(scene);
    EXPECT_FALSE(guardedShown(scene));
    EXPECT_EQ(events.able->calls.size(), 1u);
    EXPECT_EQ(events.disable->calls.size(), 1u);
}

// The gate asks for the sake of its events as well as its child, so a null child does not stop the
// question.
TEST(PermissionsAdapterView, AnEmptySlotStillAsksAndShowsNothing) {
    StandInHost host;
    AppScene scene(gateDoc(uR"("widget")"_s, u"true"_s, false));
    const GateEvents events = bindGateEvents(scene);
    scene.show();
    settleGate(scene);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(events.able->calls.size(), 1u);
    // Accepts a gate with no area or one that keeps a height but has no width.
    EXPECT_TRUE(scene.rect(3).isEmpty() || scene.rect(3).width() == 0);
    EXPECT_TRUE(scene.host.errors().empty());
}

// The missing listener counts as a refusal: the disable function runs once. An answer of another
// kind differs, since it runs neither function.
TEST(PermissionsAdapterView, WithoutAHostListenerTheChildHidesAfterTheWarning) {
    StandInHost host(false);
    AppScene scene(gateDoc(uR"("widget")"_s, u"true"_s));
    const GateEvents events = bindGateEvents(scene);
    scene.show();
    // Read straight after show(), before the gate settles, so the warning is already up at that
    // point.
    EXPECT_EQ(VarnToast::textToastCount(), 1) << "the warning";
    settleGate(scene);
    EXPECT_FALSE(guardedShown(scene));
    EXPECT_EQ(events.disable->calls.size(), 1u);
    EXPECT_EQ(events.able->calls.size(), 0u);
}

TEST(PermissionsAdapterView, InTheDesignAppTheChildShowsAndNothingIsAsked) {
    registerComponentFamilies();
    StandInHost host;
    // A refusal, so that the child would be hidden if the gate did ask.
    host.answer = Value(false);
    ComponentRef gate =
        Component::parseJson(nullptr, base::jsonDecode(gateDoc(uR"("widget")"_s, u"false"_s)), nullptr, {});
    ASSERT_TRUE(gate);
    // The parent link places the gate in the design app, here without an AppScene. It is a weak
    // reference and does not keep the app alive.
    gate->parent = app_edit()->weak_from_this();
    kit::OffscreenHost view({400, 200});
    view.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = gate->builder()})}));
    view.pumpAndSettle();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(view.globalRect(kit::objectKey(gate->slotChild(u"child"_s).get())).isEmpty());
}

namespace {

// Builds the frame with id 3 and its menu, search box and list with ids 4, 5 and 6. The argument
// categories is JSON text and must not be empty, since it is the whole value of mapListSource. The
// two extras are added after a last key, so they have to begin with a comma, as in
// ,"vertical":false.
QString frameDoc(const QString& categories, const QString& menuExtra = QString(),
                 const QString& searchExtra = QString()) {
    return uR"({"componentType":"TQGoodsStorageT","componentId":3,"componentAlias":"goods","storeId":7,)"_s
           uR"("type":"goodsSelector","mapListSource":)"_s +
           categories +
           uR"(,"menuChild":{"componentType":"TQCustomMenuViewT","componentId":4,"componentAlias":"menu",)"_s
           uR"("keyMenuId":"menu_id","keyMenuName":"menu_name")"_s +
           menuExtra +
           uR"(},"searchChild":{"componentType":"TQSearcherBoxExT","componentId":5,"componentAlias":"search",)"_s
           uR"("hintText":"搜索商品")"_s +
           searchExtra +
           uR"(},"goodListChild":{"componentType":"AdminButtonT","componentId":6,"componentAlias":"list","text":"列表"}})"_s;
}

// The ids run from 1 and the entries from 0, so a test can tell which of the two a message
// carries.
const QString threeCategories =
    uR"([{"menu_id":1,"menu_name":"饮品"},{"menu_id":2,"menu_name":"小吃"},{"menu_id":3,"menu_name":"主食"}])"_s;

// Gives null unless the scene has exactly one holder, so callers that use the pointer depend on
// the document holding a single frame.
TQDataResourceViewState* holderOf(AppScene& scene) {
    const auto holders = scene.host.findElementsOfType<TQDataResourceView>();
    return holders.size() == 1 ? dynamic_cast<TQDataResourceViewState*>(holders[0]->stateBase()) : nullptr;
}

// Every message of the holder's channel from now on, as "kind:value".
struct ChannelLog {
    // A null holder leaves the log empty and without a subscription. The callback keeps this
    // object's address, so the log has to stay where it was made.
    explicit ChannelLog(TQDataResourceViewState* holder) {
        if (holder)
            subscription = holder->addListenner([this](const DataResourceEventData& m) {
                // An event sent without a value is logged with null, as in
                // "DataResourceEvent.onSearcherClose:null".
                seen << dataResourceEventText(m.kind) + u":"_s + base::jsonEncode(m.value);
            });
    }
    QStringList seen;
    // Declared after seen and therefore destroyed before the list its callback writes to.
    kit::StreamSubscription subscription;
};

// Counts up from entry 0 and stops at the first key not found, so it relies on entries being
// numbered without gaps.
int menuEntries(AppScene& scene) {
    int n = 0;
    while (scene.host.findElement(TQCustomMenuView::entryKey(n)))
        ++n;
    return n;
}

// The selected entry carries the indicator bar along its left edge.
bool entrySelected(AppScene& scene, int i) {
    // Samples one pixel in from the left edge at half height. A missing entry has an empty area
    // and gives false, so a false result alone does not prove that the entry is there.
    const kit::Rect r = scene.host.globalRect(TQCustomMenuView::entryKey(i));
    return !r.isEmpty() && scene.host.pixel(r.left + 1, r.center().dy) == QColor(0xFF2196F3);
}

} // namespace

// At a width of 700 the menu gets 700 * 2 / 7 = 200 and the list 700 * 5 / 7 = 500, below a search
// box of full width. The second pass has no categories and must give the same areas.
TEST(GoodsStorageView, TheThreeAreasShareTheWidthTwoToFive) {
    for (const QString& categories : {threeCategories, u"[]"_s}) {
        AppScene scene(frameDoc(categories), {700, 400});
        scene.show();
        const kit::Rect search = scene.rect(5);
        const kit::Rect menu = scene.rect(4);
        const kit::Rect list = scene.rect(6);
        EXPECT_EQ(search.top, 0);
        EXPECT_EQ(search.width(), 700);
        EXPECT_EQ(menu.top, search.bottom);
        EXPECT_NEAR(menu.width(), 200, 0.5);
        EXPECT_NEAR(list.left, 200, 0.5);
        EXPECT_NEAR(list.width(), 500, 0.5);
        EXPECT_EQ(menu.bottom, 400) << "the menu fills the height below the search";
        EXPECT_TRUE(scene.host.errors().empty());
        // Leaves a picture in the temporary directory for looking at. The result of the save is
        // not checked, so a failed save does not fail the test.
        if (categories == threeCategories) scene.host.image().save(QDir::temp().filePath(u"goods_storage.png"_s));
    }
}

// The slots are missing from the document and the categories are null. The frame must still fill
// the scene, and unlike in the design app it shows no text in the empty areas.
TEST(GoodsStorageView, EmptySlotsLeaveTheirAreasEmpty) {
    AppScene scene(uR"({"componentType":"TQGoodsStorageT","componentId":3,"mapListSource":null})"_s, {700, 400});
    scene.show();
    EXPECT_EQ(scene.rect(3).size(), kit::Size(700, 400));
    EXPECT_TRUE(scene.host.findElementsOfType<kit::Text>().empty()) << "nothing at run time";
    EXPECT_TRUE(scene.host.errors().empty());
}

// Who receives a message is settled when it is sent, while the delivery waits for a later turn.
// The first message is lost even though the log subscribes before the pump that would have
// delivered it.
TEST(GoodsStorageView, ChannelMessagesReachOnlyThoseListeningWhenSent) {
    AppScene scene(frameDoc(threeCategories), {700, 400});
    scene.show();
    TQDataResourceViewState* holder = holderOf(scene);
    ASSERT_TRUE(holder);
    holder->sendMessage({DataResourceEvent::onSearcherOpen, Value(u"lost"_s)});
    ChannelLog log(holder);
    scene.host.pump();
    EXPECT_TRUE(log.seen.isEmpty()) << "sent before anyone listened";
    holder->sendMessage({DataResourceEvent::onSearcherClose});
    EXPECT_TRUE(log.seen.isEmpty()) << "delivered in a later turn";
    scene.host.pump();
    EXPECT_EQ(log.seen, QStringList{u"DataResourceEvent.onSearcherClose:null"_s});
}

// The announced value is the entry's index and not its menu_id: tapping entry 2 sends 2, though
// that category has id 3. The first entry is selected from the start, without a tap.
TEST(GoodsMenuView, TapsSelectAndAnnounceTheCategory) {
    AppScene scene(frameDoc(threeCategories), {700, 400});
    scene.show();
    ASSERT_EQ(menuEntries(scene), 3);
    EXPECT_TRUE(entrySelected(scene, 0));
    EXPECT_FALSE(entrySelected(scene, 2));
    EXPECT_EQ(scene.host.globalRect(TQCustomMenuView::entryKey(0)).height(), 48);
    ChannelLog log(holderOf(scene));
    // The same entry twice: the first tap moves the selection, the second lands on the entry
    // already selected and must still send.
    for (int tap : {2, 2}) {
        scene.host.tapKey(TQCustomMenuView::entryKey(tap));
        scene.host.pumpAndSettle();
    }
    EXPECT_TRUE(entrySelected(scene, 2));
    EXPECT_FALSE(entrySelected(scene, 0));
    EXPECT_EQ(log.seen, (QStringList{u"DataResourceEvent.onMenuChangeFromClient:2"_s,
                                     u"DataResourceEvent.onMenuChangeFromClient:2"_s}))
        << "the selected entry announces itself again";
}

TEST(GoodsMenuView, ASelectMessageMovesTheSelectionAndAShorterListDropsIt) {
    AppScene scene(frameDoc(threeCategories), {700, 400});
    scene.show();
    // Index 2 is the third entry. The message travels the same channel the menu announces on, so
    // it needs a pump to arrive.
    holderOf(scene)->sendMessage({DataResourceEvent::onMenuSelect, Value(2)});
    scene.host.pump();
    scene.host.pumpAndSettle();
    EXPECT_TRUE(entrySelected(scene, 2));
    // A rebuild of the frame keeps the selection; a list too short for it shows none selected.
    scene.byId(3)->setValue(u"mapListSource"_s, base::jsonDecode(uR"([{"menu_name":"饮品"},{"menu_name":7}])"_s));
    scene.host.pump();
    scene.host.pumpAndSettle();
    // The category whose name is the number 7 still gets an entry and raises no error.
    ASSERT_EQ(menuEntries(scene), 2);
    // Index 2 lies past the end of two entries, and the selection does not fall back to the first.
    EXPECT_FALSE(entrySelected(scene, 0));
    EXPECT_FALSE(entrySelected(scene, 1));
    EXPECT_TRUE(scene.host.errors().empty());
}

// The first case has three categories and shows none because the menu is not vertical; the others
// are vertical and have no usable list, the last one being a map where a list belongs.
TEST(GoodsMenuView, AHorizontalMenuOrAnEmptyListShowsNoEntries) {
    struct Case {
        QString categories;
        QString extra;
    };
    // A category source that is not a list shows as no categories rather than failing.
    const Case cases[] = {{threeCategories, uR"(,"vertical":false)"_s},
                          {u"[]"_s, QString()},
                          {u"null"_s, QString()},
                          {uR"({"menu_name":"饮品"})"_s, QString()}};
    for (const Case& c : cases) {
        AppScene scene(frameDoc(c.categories, c.extra), {700, 400});
        scene.show();
        EXPECT_EQ(menuEntries(scene), 0) << c.categories.toStdString();
        EXPECT_TRUE(scene.host.errors().empty());
    }
}

// The menu needs the frame around it and reports an error without one. The search box differs: it
// can be shown alone, as a later test checks.
TEST(GoodsMenuView, WithoutAHolderTheMenuIsNotShown) {
    AppScene scene(uR"({"componentType":"TQCustomMenuViewT","componentId":3})"_s);
    scene.show();
    ASSERT_FALSE(scene.host.errors().empty());
    EXPECT_TRUE(scene.host.errors()[0].contains(TQDataResourceView::missingHolderError()));
    EXPECT_EQ(menuEntries(scene), 0);
}

namespace {

// Reads the live text from the field's controller, not the component's value. The marker text for
// no field, or more than one, keeps that case apart from an empty field.
QString fieldText(AppScene& scene) {
    const auto boxes = scene.host.findElementsOfType<kit::EditableText>();
    return boxes.size() == 1 ? static_cast<const kit::EditableText&>(boxes[0]->widget()).props.controller->text()
                             : u"<no field>"_s;
}

// Goes by the presence of the keyed element, so it suits the icons, which are removed and not
// merely hidden.
bool shown(AppScene& scene, const kit::KeyRef& key) {
    return scene.host.findElement(key) != nullptr;
}

// The pump after the tap lets channel messages arrive before the log is read.
void tapAndSettle(AppScene& scene, const kit::KeyRef& key) {
    scene.host.tapKey(key);
    scene.host.pump();
    scene.host.pumpAndSettle();
}

} // namespace

TEST(GoodsSearchBoxView, ClearingEmptiesTheTextAndAnnouncesIt) {
    AppScene scene(frameDoc(threeCategories, {}, uR"(,"text":"可乐")"_s), {700, 400});
    scene.show();
    EXPECT_EQ(fieldText(scene), u"可乐"_s);
    ASSERT_TRUE(shown(scene, TQSearcherBoxEx::clearKey()));
    EXPECT_FALSE(shown(scene, TQSearcherBoxEx::cameraKey())) << "no camera function";
    ChannelLog log(holderOf(scene));
    tapAndSettle(scene, TQSearcherBoxEx::clearKey());
    EXPECT_EQ(fieldText(scene), QString());
    EXPECT_FALSE(shown(scene, TQSearcherBoxEx::clearKey()));
    EXPECT_EQ(log.seen, QStringList{u"DataResourceEvent.onSearcherClose:null"_s});
    // The component keeps the text from its document while the field on screen is empty.
    EXPECT_EQ(scene.byId(5)->getValue(u"text"_s), Value(u"可乐"_s)) << "the box does not write its text back";
}

TEST(GoodsSearchBoxView, TypingShowsTheClearIconAndConfirmingAnnouncesTheText) {
    AppScene scene(frameDoc(threeCategories), {700, 400});
    scene.show();
    EXPECT_FALSE(shown(scene, TQSearcherBoxEx::clearKey()));
    ChannelLog log(holderOf(scene));
    scene.host.tapKey(TQSearcherBoxEx::fieldKey());
    scene.host.pump();
    // Typed characters go in as text with key code 0; Return below goes in as a key code without
    // text.
    for (const QString& k : {u"c"_s, u"o"_s})
        scene.host.sendKey(0, k);
    scene.host.pump();
    EXPECT_TRUE(shown(scene, TQSearcherBoxEx::clearKey()));
    scene.host.sendKey(Qt::Key_Return);
    scene.host.pump();
    scene.host.pumpAndSettle();
    // One message for two characters and a Return, so typing alone announces nothing.
    EXPECT_EQ(log.seen, QStringList{uR"(DataResourceEvent.onSearcherOpen:"co")"_s});
}

// With onTap bound, the clear icon, the camera icon and the text all run it in place of their own
// actions: two icon taps make 2 calls and the tap on the text makes 3. The camera function is not
// run, the text stays, and nothing is sent on the channel.
TEST(GoodsSearchBoxView, ABoundTapTakesOverTheIcons) {
    AppScene scene(frameDoc(threeCategories, {}, uR"(,"text":"可乐")"_s), {700, 400});
    RecordingFunction* onTap = scene.lib->define(u"__search_onTap"_s);
    // Defined before show(), and needed even though it is not to run: the camera icon appears only
    // when the function exists.
    RecordingFunction* onCamera = scene.lib->define(u"__search_onCamera"_s);
    scene.show();
    ChannelLog log(holderOf(scene));
    ASSERT_TRUE(shown(scene, TQSearcherBoxEx::cameraKey()));
    tapAndSettle(scene, TQSearcherBoxEx::clearKey());
    tapAndSettle(scene, TQSearcherBoxEx::cameraKey());
    EXPECT_EQ(onTap->calls.size(), 2u);
    tapAndSettle(scene, TQSearcherBoxEx::fieldKey());
    EXPECT_EQ(onTap->calls.size(), 3u) << "a tap on the text runs it too";
    EXPECT_TRUE(onCamera->calls.empty());
    EXPECT_EQ(fieldText(scene), u"可乐"_s);
    EXPECT_TRUE(log.seen.isEmpty());
}

// The function's result is used only if it is text. "6901234" fills the field, brings up the clear
// icon and is announced as a search; 42 or null changes nothing and sends nothing, though the
// function did run once.
TEST(GoodsSearchBoxView, OnlyATextFromTheCameraBecomesTheSearch) {
    struct Case {
        Value result;
        QString text;
        QStringList seen;
    };
    const Case cases[] = {{Value(u"6901234"_s), u"6901234"_s, {uR"(DataResourceEvent.onSearcherOpen:"6901234")"_s}},
                          {Value(42), QString(), {}},
                          {Value(), QString(), {}}};
    for (const Case& c : cases) {
        AppScene scene(frameDoc(threeCategories), {700, 400});
        RecordingFunction* onCamera = scene.lib->define(u"__search_onCamera"_s);
        onCamera->result = c.result;
        scene.show();
        ChannelLog log(holderOf(scene));
        tapAndSettle(scene, TQSearcherBoxEx::cameraKey());
        EXPECT_EQ(onCamera->calls.size(), 1u);
        EXPECT_EQ(fieldText(scene), c.text);
        EXPECT_EQ(shown(scene, TQSearcherBoxEx::clearKey()), !c.text.isEmpty());
        EXPECT_EQ(log.seen, c.seen);
    }
}

// There is no channel to announce the clearing on, so the test checks that the field itself is
// still emptied and its clear icon goes away.
TEST(GoodsSearchBoxView, WithoutAHolderTheBoxStillEdits) {
    AppScene scene(uR"({"componentType":"TQSearcherBoxExT","componentId":3,"text":"可乐"})"_s);
    scene.show();
    EXPECT_TRUE(scene.host.errors().empty()) << "shown anywhere";
    tapAndSettle(scene, TQSearcherBoxEx::clearKey());
    EXPECT_EQ(fieldText(scene), QString()) << "the clearing stays";
    EXPECT_FALSE(shown(scene, TQSearcherBoxEx::clearKey()));
}

TEST(GoodsStorageView, InTheDesignAppAnEmptyMenuShowsTheFramesName) {
    registerComponentFamilies();
    ComponentRef frame = Component::parseJson(
        nullptr, base::jsonDecode(uR"({"componentType":"TQGoodsStorageT","componentId":3,"mapListSource":[]})"_s),
        nullptr, {});
    ASSERT_TRUE(frame);
    // Hanging the frame under the design app's root is what sets this test apart from the empty
    // frame at run time, which shows no text.
    frame->parent = app_edit()->weak_from_this();
    kit::OffscreenHost view({700, 400});
    view.setRoot(kit::make<kit::Theme>({.data = kit::ThemeData::light(), .child = frame->builder()}));
    view.pumpAndSettle();
    QStringList texts;
    for (kit::Element* e : view.findElementsOfType<kit::Text>())
        texts << static_cast<const kit::Text&>(e->widget()).props.data;
    // Compares the whole list, so the search and list areas must add no text of their own.
    EXPECT_EQ(texts, QStringList{u"商品外层容器"_s});
}

// The second pass leaves readOnly out and expects the same key to arrive, which shows that the
// first pass stays empty because of the flag and not because the typing missed the field.
TEST(GoodsSearchBoxView, AReadOnlyBoxTakesNoTyping) {
    for (const bool readOnly : {true, false}) {
        AppScene scene(frameDoc(threeCategories, {}, readOnly ? uR"(,"readOnly":true)"_s : QString()), {700, 400});
        scene.show();
        scene.host.tapKey(TQSearcherBoxEx::fieldKey());
        scene.host.pump();
        scene.host.sendKey(0, u"x"_s);
        scene.host.pump();
        EXPECT_EQ(fieldText(scene), readOnly ? QString() : u"x"_s);
    }
}
