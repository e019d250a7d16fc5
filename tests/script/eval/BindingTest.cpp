/*
 * Runs small scripts against a recording host to check how names are looked up, how event
 * functions attach to components, and how timers and URL templates behave. A test builds its own
 * ScriptApp, adds fake components where it needs them, and then loads the script, whose top-level
 * statements run during the load and can already refer to those components. Results are read back
 * from script variables or from the toasts and tips the host recorded. Work that the engine does
 * as a task is driven to its end by runTask, so the checks after it see the finished state.
 */
#include "ScriptFixture.h"
#include "base/routines/HostTable.h"

#include "base/Clock.h"

#include <gtest/gtest.h>

using base::Value;

namespace {

TEST(Binding, EventFunctionsBindByAliasAndByIdThroughTheNameTable) {
    ScriptApp app;
    FakeComponent& btn = app.host->add(QStringLiteral("btn1"), 7, {QStringLiteral("onTap")});
    btn.props[QStringLiteral("text")] = Value();
    FakeComponent& plain = app.host->add(QString(), 12, {QStringLiteral("onTap")});
    app.host->add(QStringLiteral("btn_save"), 13, {QStringLiteral("onTap")});
    app.load(QStringLiteral("__btn1_onTap(e) { btn1.text = e; return cpe12; }\n"
                            "__cpe12_onTap(e) {\n  missing;\n}\n"
                            "__btn_save_onTap(e) {\n  missing;\n}"));
    // Binding happens during the load, so the function read here already carries its component
    // before any event has run. The type is checked first, since the static_cast below would be
    // undefined for another kind of function.
    auto* f1 = app.lib->read(QStringLiteral("__btn1_onTap")).asFunction();
    ASSERT_NE(dynamic_cast<FunPack*>(f1), nullptr);
    EXPECT_EQ(RecordingHost::fake(static_cast<FunPack*>(f1)->boundComponent), &btn);

    Value fn = eventFunction(*app.lib, btn.alias, btn.id, QStringLiteral("onTap"));
    // The handler returns cpe12, which resolves to the component without an alias. The recorded
    // call "set text by btn1" shows that the assignment ran with the bound component as its
    // trigger.
    const Value r = testing_support::runTask(runEvent(app.lib, fn, {Value(QStringLiteral("hi"))}));
    EXPECT_EQ(RecordingHost::fake(r), &plain);
    EXPECT_EQ(btn.calls, QStringList{QStringLiteral("set text by btn1")});
    EXPECT_EQ(btn.props[QStringLiteral("text")].toString(), QStringLiteral("hi"));

    // Found by id; runs with that component as trigger.
    testing_support::runTask(runEvent(app.lib, eventFunction(*app.lib, QString(), 12, QStringLiteral("onTap")), {}));
    // An alias with "_" is found by its name, but binds no component.
    testing_support::runTask(
        runEvent(app.lib, eventFunction(*app.lib, QStringLiteral("btn_save"), 13, QStringLiteral("onTap")), {}));
    // The btn1 handler reported nothing, so the first toast belongs to component 12 and the second
    // to btn_save.
    ASSERT_EQ(app.host->toasts.size(), 2);
    EXPECT_TRUE(
        app.host->toasts[0].endsWith(QStringLiteral("{\"codeFileName\":\"null\",\"componentTriggers\":\"cpe12\","
                                                    "\"componentMethodTriggers\":\"onTap\",\"line\":3}")))
        << app.host->toasts[0].toStdString();
    EXPECT_TRUE(app.host->toasts[1].endsWith(QStringLiteral(
        "{\"codeFileName\":\"null\",\"componentTriggers\":\"未知\",\"componentMethodTriggers\":\"未知\",\"line\":6}")));
}

TEST(Binding, EditMethodInstanceRebindsWithoutRunning) {
    ScriptApp app;
    FakeComponent& btn = app.host->add(QStringLiteral("btn1"), 1, {QStringLiteral("onTap")});
    FakeComponent& clone = app.host->add(QString(), 2);
    app.load(QStringLiteral("var runs = 0;\n__btn1_onTap() { runs++; missing; }"));
    const Value fn = app.lib->read(QStringLiteral("__btn1_onTap"));
    auto* fun = static_cast<FunPack*>(fn.asFunction());
    EXPECT_EQ(RecordingHost::fake(fun->boundComponent), &btn);
    // An edit instance as the argument changes the meaning of the event: the function is bound to
    // the clone and returned, and its body doesn't run, so runs stays 0. The returned value is the
    // same function object, which means that the old binding is replaced and not kept beside the
    // new one.
    const Value rebound = testing_support::runTask(runEvent(app.lib, fn, {RecordingHost::editInstance(clone)}));
    EXPECT_TRUE(rebound.identical(fn));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("runs"))), QStringLiteral("0"));
    testing_support::runTask(runEvent(app.lib, rebound, {}));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("runs"))), QStringLiteral("1"));
    ASSERT_EQ(app.host->toasts.size(), 1);
    // The clone has no alias, so the report names it by its id, as cpe2.
    EXPECT_TRUE(app.host->toasts[0].contains(QStringLiteral("\"componentTriggers\":\"cpe2\"")));
}

TEST(Names, ComponentsByAliasAndCpeId) {
    ScriptApp app;
    FakeComponent& page = app.host->add(QStringLiteral("page1"), 3);
    page.block = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    page.block->pushVariable(QStringLiteral("count"), 4);
    app.host->add(QStringLiteral("btn1"), 12).props[QStringLiteral("text")] = Value(QStringLiteral("ok"));
    // Four of these statements fail, yet the load goes on, as the later value of f shows. Failed
    // id lookups, cpeX and cpe99, are reported as toasts, while a missing member and an assignment
    // to a method are reported as tips marked "e|".
    app.load(QStringLiteral("var a = cpe12.text; var b = page1.count; var c = cpeX; var d = cpe99;\n"
                            "var e = btn1.nothing; var f = btn1.update; var g = (btn1.update = 1);"));
    EXPECT_EQ(app.var(QStringLiteral("a")).toString(), QStringLiteral("ok"));
    // count isn't among the component's props. It is found in the variable block given to the
    // page, so a page's variables can be read through its alias.
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("b"))), QStringLiteral("4"));
    EXPECT_TRUE(app.var(QStringLiteral("c")).isNull());
    EXPECT_TRUE(app.var(QStringLiteral("f")).isFunction());
    ASSERT_EQ(app.host->toasts.size(), 2);
    EXPECT_TRUE(app.host->toasts[0].startsWith(QStringLiteral("指定的组件id必须为整型(int)[X]\n")));
    EXPECT_TRUE(app.host->toasts[1].startsWith(QStringLiteral("指定的组件id并不存在[99]\n")));
    ASSERT_EQ(app.host->tipsSeen.size(), 2);
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|试图访问目标组件的属性或方法[nothing]并不存在\n")));
    EXPECT_TRUE(app.host->tipsSeen[1].startsWith(QStringLiteral("e|方法不可赋值[update]\n")));
}

TEST(RunTime, NameTableOrderAndReplacement) {
    ScriptApp app({{QStringLiteral("tips"), hostFunction([](std::span<const Value>) { return Value(1); })}});
    const auto& entries = app.lib->entries();
    // Fatal on purpose, because the fixed index 21 below is read without a bounds check.
    ASSERT_GE(entries.size(), 32u);
    EXPECT_EQ(entries.front().first, QStringLiteral("pagePush"));
    EXPECT_EQ(entries[21].first, QStringLiteral("httpRequest"));
    // The host function table follows the first group in its own order, the extra entry replacing its namesake.
    const auto& table = script::varnRunTimeLib();
    // 22 entries come before the host table, so this bound also demands at least ten after it,
    // ending with tqOSSFileDel.
    ASSERT_GE(entries.size(), 32u + table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(entries[22 + i].first, table[i].name) << i;
    EXPECT_EQ(entries.back().first, QStringLiteral("tqOSSFileDel"));
    EXPECT_TRUE(entries[0].second.extendedMethod);

    // tips first answers 1 through the entry passed to the constructor. After main assigns null,
    // calling it fails and is reported, but main carries on: pagePush, replaced by a script
    // function, then returns its argument 5.
    app.load(QStringLiteral("var a = tips(); var b = pagePush('x');\n"
                            "main() { tips = null; tips('a'); pagePush = (t) => t; return pagePush(5); }"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("a"))), QStringLiteral("1"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("5"));
    ASSERT_EQ(app.host->tipsSeen.size(), 2);
    // Without an application around the scripts, navigation fails the call.
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|方法调用失败\npagePush('x')\n")));
    EXPECT_TRUE(app.host->tipsSeen[0].contains(QStringLiteral("The application is not running")));
    EXPECT_TRUE(app.host->tipsSeen[1].startsWith(QStringLiteral("e|方法调用失败\ntips('a')\n")));
    // The assignment replaced the value in the entry but left its extendedMethod mark as it was.
    EXPECT_TRUE(app.lib->find(u"pagePush")->extendedMethod);

    // The null that main assigned to tips stays within the first library; a second one starts with
    // a table of its own.
    ScriptApp other({{QStringLiteral("tips"), hostFunction([](std::span<const Value>) { return Value(1); })}});
    other.load(QStringLiteral("var a = tips();"));
    EXPECT_EQ(base::textForm(other.var(QStringLiteral("a"))), QStringLiteral("1"));
}

// A bare name is looked up as a variable, then in the name table (host and script functions), then among
// component aliases, then as a "cpe" id: a component whose alias is taken by an earlier kind is reached only by id.
TEST(Names, ResolutionOrderWhenNamesCollide) {
    const struct {
        const char* alias;
        const char* script;
        const char* shown; // textForm of `r`, or "component N" for the component with id N
    } cases[] = {
        {"tips", "var r = tips;", "function"},                            // host function before alias
        {"helper", "helper() => 1; var r = helper;", "function"},         // script function before alias
        {"btn1", "var btn1 = 7; var r = btn1;", "7"},                     // variable before alias
        {"tips", "f() { var tips = 3; return tips; } var r = f();", "3"}, // local before host function
        {"cpe5", "var r = cpe5;", "component 12"},                        // alias before id
        {"btn1", "var r = btn1;", "component 12"},                        // the alias itself
        {"tips", "var r = cpe12;", "component 12"},                       // the id still reaches a shadowed alias
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptApp app({{QStringLiteral("tips"), hostFunction([](std::span<const Value>) { return Value(1); })}});
        // The component with the alias under test has id 12 in each row, and the one without an
        // alias has id 5. For the alias "cpe5" the two rules therefore give different answers, 12
        // by alias and 5 by id.
        app.host->add(QString::fromUtf8(c.alias), 12);
        app.host->add(QString(), 5);
        app.load(QString::fromUtf8(c.script));
        const Value r = app.var(QStringLiteral("r"));
        QString shown;
        if (FakeComponent* component = RecordingHost::fake(r))
            shown = QStringLiteral("component ") + QString::number(component->id);
        else
            shown = r.isFunction() ? QStringLiteral("function") : base::textForm(r);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        // A collision is settled silently: the lookup order decides, and nothing is shown to the
        // user.
        EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'|').toStdString();
    }
}

TEST(RunTime, LaterDeclarationsReplaceEarlierOnesAcrossScripts) {
    ScriptApp app;
    app.load(QStringLiteral("f() => 'app'; var early = f();"));
    BlockRef pageBlock = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    // The second script runs in a block of its own but in the same library, so its f replaces the
    // earlier one for everybody. early was computed before that and keeps 'app', while a call made
    // afterwards gives 'page'.
    testing_support::runTask(runCodeFile(app.lib, Value(), pageBlock, QStringLiteral("f() => 'page';")));
    EXPECT_EQ(app.var(QStringLiteral("early")).toString(), QStringLiteral("app"));
    EXPECT_EQ(app.call(QStringLiteral("f")).toString(), QStringLiteral("page"));
}

TEST(RunTime, TimersTickUntilKilledOrClosed) {
    // The clock is put in place before the application exists, so the script's timers are
    // registered with it and time moves only through advance(). Declared first, it also outlives
    // the application.
    base::ManualClock clock;
    base::ClockOverride use(clock);
    ScriptApp app;
    app.load(QStringLiteral(
        "var ticks = []; var t; var u;\n"
        "main() { t = timer(100, (timer, tick) { listAdd(ticks, tick); if (tick == 2) timerKill(timer); });"
        " u = timer(50, (timer, tick) {}); }"));
    app.call(QStringLiteral("main"));
    EXPECT_EQ(app.lib->timerCount(), 2u);
    // 350 ms would be enough for three ticks of the 100 ms timer, but its callback kills it at
    // tick 2, so the list ends at [1, 2]. The count passed to the callback starts at 1. The 50 ms
    // timer goes on and is the one still counted.
    clock.advance(std::chrono::milliseconds(350));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("ticks"))), QStringLiteral("[1, 2]"));
    EXPECT_EQ(app.lib->timerCount(), 1u);
    app.lib->close();
    EXPECT_EQ(app.lib->timerCount(), 0u);
    // Closing must also withdraw the timers from the clock, not merely forget them in the
    // library's own count.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(RunTime, UrlTemplatesSeeTheApplicationScopeAndStayText) {
    ScriptApp app;
    app.load(QStringLiteral("var host = 'h'; var m = {'k': 'v'};"));
    // The parts in ${...} are evaluated, the second one as a full expression with quotes of its
    // own. The text after it looks like the end of a string followed by a call, but it is copied
    // literally, and the empty tips list shows that it never ran.
    const QString url = testing_support::runTask(evalUrlTemplate(
        app.lib, Value(), app.top, QStringLiteral("http://${host}/a?q=${m['k']}&x=it's\\n';tips('x');'")));
    EXPECT_EQ(url, QStringLiteral("http://h/a?q=v&x=it's\\n';tips('x');'"));
    EXPECT_TRUE(app.host->tipsSeen.isEmpty());
}

TEST(RunTime, UrlTemplateValuesCannotChangeTheAddress) {
    ScriptApp app;
    app.load(QStringLiteral("var base = 'http://h:8080/api'; var q = 'a&b=1/#x y'; var id = '../admin?';"));
    struct Case {
        const char* url;
        const char* expected;
    };
    // The leading ${base} goes in unchanged, since it has to supply the scheme, host and path.
    // Values further along are escaped: 'a&b=1/#x y' becomes a%26b%3D1%2F%23x%20y and so remains
    // one query value, and the slash in '../admin?' becomes %2F and can't open a new path segment.
    // The short form $id follows the same rule.
    const Case cases[] = {
        {"${base}/list?q=${q}", "http://h:8080/api/list?q=a%26b%3D1%2F%23x%20y"},
        {"/goods/${id}/detail", "/goods/..%2Fadmin%3F/detail"},
        {"/goods/$id", "/goods/..%2Fadmin%3F"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(testing_support::runTask(evalUrlTemplate(app.lib, Value(), app.top, QString::fromUtf8(c.url))),
                  QString::fromUtf8(c.expected));
    }
}

} // namespace

namespace {

TEST(Binding, TheEngineReachesScriptFunctionsThroughItsInterface) {
    ScriptApp app;
    app.load(QStringLiteral("var seen = [];\n__btn1_onTap(a, b) { listAdd(seen, a); return b; }\n"
                            "tick(t, n) {}\nvar t = timer(50, tick);"));
    // Held as the base interface, so the checks below go through what the engine itself can call
    // and not through the script side's wider class.
    RunTimeLib& engineSide = *app.lib;
    base::Ref<ScriptFunction> fn = engineSide.function(QStringLiteral("__btn1_onTap"));
    ASSERT_TRUE(fn);
    const std::vector<Value> leading{Value(3)};
    // The function declares two parameters and gets one argument. The missing b is null rather
    // than an error, which the returned text "null" confirms.
    const Value result = testing_support::runTask(fn->invoke(scriptArgs(leading), nullptr));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("seen"))), QStringLiteral("[3]"));
    EXPECT_EQ(base::textForm(result), QStringLiteral("null"));
    // Host functions and absent names are no script functions.
    EXPECT_FALSE(engineSide.function(QStringLiteral("getLength")));
    EXPECT_FALSE(engineSide.function(QStringLiteral("absent")));
    EXPECT_EQ(app.lib->timerCount(), 1u);
    // Stops the timer that the script started at its top level, while the library itself stays
    // open.
    engineSide.cancelTimers();
    EXPECT_EQ(app.lib->timerCount(), 0u);
}

} // namespace
