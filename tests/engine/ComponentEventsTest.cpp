/*
 * Checks how a component finds the script function for one of its events and how that function is
 * run. The fixture parses a one-page application with two buttons and gives it a stub run-time
 * library; tests define functions there by name and read back the calls it recorded. Lookup goes
 * through componentGetEventMethod, and the function is then started by invoke, or both steps are
 * done by run. A cloned component uses its source's function but is bound to the call itself. A
 * component without an application, or in the design application, gets no function.
 */
#include "EngineTestSupport.h"

#include "base/TextForm.h"
#include "engine/ComponentEvents.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/NoValue.h"
#include "support/RunTask.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using engine_test::json;
using engine_test::parseApp;
using engine_test::StubRunTimeLib;
using testing_support::runTask;

namespace {

struct EventsFixture : ::testing::Test {
    void SetUp() override {
        app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
            {"componentType":"PageT","componentId":2,"routerPath":"/","child":
              {"componentType":"ColumnT","componentId":3,"children":[
                {"componentType":"RaisedButtonT","componentId":5,"componentAlias":"buy"},
                {"componentType":"RaisedButtonT","componentId":6,"componentAlias":""}]}}]})"));
        lib = std::make_shared<StubRunTimeLib>();
        app->runTimeLib = lib;
        buy = app->componentById(5);
        unnamed = app->componentById(6);
    }
    std::shared_ptr<AppT> app;
    std::shared_ptr<StubRunTimeLib> lib;
    // Both pointers belong to the tree under app and are good only while app lives.
    Component* buy = nullptr;
    Component* unnamed = nullptr;
};

} // namespace

TEST_F(EventsFixture, LookupByAliasThenById) {
    struct Case {
        std::vector<QString> defined;
        Component* EventsFixture::* component;
        QString expected;
    };
    // For component 5 the alias name wins over the id name, and a function for another event does
    // not count. Component 6 has an empty alias, which would form "__" + "" + "_onTap" =
    // "___onTap"; that name must not match, so only __cpe6_onTap is found.
    const Case cases[] = {
        {{u"__buy_onTap"_s, u"__cpe5_onTap"_s}, &EventsFixture::buy, u"__buy_onTap"_s},
        {{u"__cpe5_onTap"_s}, &EventsFixture::buy, u"__cpe5_onTap"_s},
        {{u"__buy_onPress"_s}, &EventsFixture::buy, QString()},
        {{u"___onTap"_s, u"__cpe6_onTap"_s}, &EventsFixture::unnamed, u"__cpe6_onTap"_s},
        {{u"___onTap"_s}, &EventsFixture::unnamed, QString()},
    };
    for (const auto& c : cases) {
        // One library serves all rows, so a function left from an earlier row could satisfy a
        // later one.
        lib->functions.clear();
        for (const auto& name : c.defined)
            lib->define(name);
        auto fn = componentGetEventMethod(this->*c.component, u"onTap"_s);
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(fn) << c.defined.front().toStdString();
        } else {
            ASSERT_TRUE(fn);
            // Compares pointers: a component that is not a copy gets the library's own function
            // object.
            EXPECT_EQ(fn.get(), lib->functions[c.expected].get()) << c.expected.toStdString();
        }
    }
}

TEST_F(EventsFixture, ApplicationEventsGoById) {
    // The fixture's application has no alias, so its name is formed from id 1.
    auto* fn = lib->define(u"__cpe1_onAppLoad"_s, false);
    EXPECT_EQ(componentGetEventMethod(app.get(), u"onAppLoad"_s).get(), fn);
    EXPECT_TRUE(app->getValue(u"onAppLoad"_s).isFunction());
    EXPECT_TRUE(app->getValue(u"onAppDestroy"_s).isNull());
}

TEST_F(EventsFixture, RunPassesOneArgumentAndNineBlanks) {
    auto* fn = lib->define(u"__buy_onTap"_s, 42);
    EXPECT_EQ(runTask(buy->run(u"onTap"_s, u"x"_s)).toInt(), 42);
    const Value second = runTask(buy->run(u"onTap"_s));
    EXPECT_TRUE(second.isInt()) << base::textForm(second).toStdString();
    // Must hold before calls[0] and calls[1] are read.
    ASSERT_EQ(fn->calls.size(), 2u);
    EXPECT_EQ(fn->calls[0].args[0].toString(), u"x"_s);
    // Starts at 1 because slot 0 carries the "x".
    for (int i = 1; i < kScriptArgCount; ++i)
        EXPECT_TRUE(NoValue::isBlank(fn->calls[0].args[static_cast<std::size_t>(i)]));
    for (const auto& a : fn->calls[1].args)
        EXPECT_TRUE(NoValue::isBlank(a));
    EXPECT_EQ(fn->calls[0].bound, nullptr) << "the component itself runs with the function's own binding";
    // An event without a function finishes with null instead of failing.
    EXPECT_TRUE(runTask(buy->run(u"onMissing"_s)).isNull());
}

TEST_F(EventsFixture, ACopyRunsTheSourceFunctionOnItsOwnBehalf) {
    auto* fn = lib->define(u"__buy_onTap"_s);
    // Clone records entries under the source's id and alias, which are equal for both copies, so
    // each copy gets its own map.
    CloneMap rowOne, rowTwo;
    auto first = buy->clone(nullptr, {}, -1, rowOne);
    auto second = buy->clone(nullptr, {}, -1, rowTwo);
    auto a = componentGetEventMethod(first.get(), u"onTap"_s);
    auto b = componentGetEventMethod(second.get(), u"onTap"_s);
    ASSERT_TRUE(a && b);
    // A copy gets a function object other than the source's, since the call must carry the copy as
    // its bound component.
    EXPECT_NE(a.get(), fn);
    // Both calls are under way before either finishes: each keeps its own copy.
    auto ta = a->invoke(scriptArgs(), nullptr);
    auto tb = b->invoke(scriptArgs(), nullptr);
    runTask(std::move(ta));
    runTask(std::move(tb));
    ASSERT_EQ(fn->calls.size(), 2u);
    EXPECT_EQ(fn->calls[0].bound, first);
    EXPECT_EQ(fn->calls[1].bound, second);
    runTask(first->run(u"onTap"_s, 1));
    EXPECT_EQ(fn->calls.back().bound, first);
}

// A copy's event holds the copy while it runs and gives it back whole: its owner (a list's row) is left with the
// only reference, tap after tap.
TEST_F(EventsFixture, ACopysEventsLeaveItToItsOwner) {
    auto* fn = lib->define(u"__buy_onTap"_s);
    std::shared_ptr<Component> copy;
    {
        // The map refers to the copy as well; the inner scope ends that before the owners are
        // counted.
        CloneMap row;
        copy = buy->clone(nullptr, {}, -1, row);
    }
    const std::weak_ptr<Component> watch = copy;

    const long owners = copy.use_count();
    for (int tap = 0; tap < 3; ++tap) {
        auto method = componentGetEventMethod(copy.get(), u"onTap"_s);
        ASSERT_TRUE(method) << "tap " << tap;
        runTask(method->invoke(scriptArgs(), nullptr));
        ASSERT_EQ(fn->calls.size(), 1u);
        EXPECT_EQ(fn->calls.back().bound, copy);
        fn->calls.clear();
        // The method is still in scope here, so an equal count also shows that a finished function
        // object no longer holds the copy.
        EXPECT_EQ(copy.use_count(), owners) << "tap " << tap;
        runTask(copy->run(u"onTap"_s, tap));
        fn->calls.clear();
        EXPECT_EQ(copy.use_count(), owners) << "tap " << tap;
    }
    copy.reset();
    EXPECT_TRUE(watch.expired()) << "nothing else holds it";
}

TEST_F(EventsFixture, NoEventsWithoutApplicationOrInDesignMode) {

    // The name fits id 5, so only the lack of an application keeps loose from finding it.
    lib->define(u"__cpe5_onTap"_s);
    auto loose = ComponentTypeTable::create(u"RaisedButtonT"_s);
    loose->componentId = 5;
    EXPECT_FALSE(componentGetEventMethod(loose.get(), u"onTap"_s));

    auto edited = ComponentTypeTable::create(u"RaisedButtonT"_s);
    edited->componentAlias = u"buy"_s;
    auto* design = app_edit();
    design->runTimeLib = lib;
    auto* page = design->addPage();
    addComponent(design, page, u"child"_s, edited, 0);
    lib->define(u"__buy_onTap"_s);
    EXPECT_FALSE(componentGetEventMethod(edited.get(), u"onTap"_s));
    EXPECT_TRUE(runTask(edited->run(u"onTap"_s)).isNull());
    // The test does not own the design application, so it takes its library off again before
    // ending.
    design->runTimeLib = nullptr;
}
