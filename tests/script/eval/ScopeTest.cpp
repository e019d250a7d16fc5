#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using base::Value;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(Blocks, LookupSeesOnlyWhatCameBeforeAndEndedBlocksLeave) {
    auto top = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    top->pushVariable(QStringLiteral("a"), 1);
    auto inner = top->pushBlock(QStringLiteral("代码块"));
    inner->pushVariable(QStringLiteral("b"), 2);
    EXPECT_EQ(top->toString(), QStringLiteral("[顶级块:[[a:1, [代码块:[[b:2]]]]]]"));
    // A top-level block is searched whole, also for what was declared after the nested block.
    top->pushVariable(QStringLiteral("late"), 3);
    EXPECT_NE(inner->findVariable(u"late"), nullptr);
    auto fn = inner->pushBlock(QStringLiteral("匿名函数外层体"));
    auto body = inner->pushBlock(QStringLiteral("代码块"));
    inner->pushVariable(QStringLiteral("c"), 4);
    EXPECT_EQ(fn->findVariable(u"c"), nullptr);
    EXPECT_NE(fn->findVariable(u"b"), nullptr);
    EXPECT_EQ(top->findVariable(u"b"), nullptr);
    // Ending the inner block keeps it while a nested block has not ended.
    body->exeEnd();
    EXPECT_EQ(inner->exeEnd(), top);
    EXPECT_EQ(top->toString(), QStringLiteral("[顶级块:[[a:1, [代码块:[[b:2, [匿名函数外层体:[[]]]]]], late:3]]]"));
    // When the function's block ends too, the ended, emptied blocks above it go one after the other.
    EXPECT_EQ(fn->exeEnd(), top);
    EXPECT_EQ(top->toString(), QStringLiteral("[顶级块:[[a:1, late:3]]]"));
}

// Where a lookup found a variable (blocks up, item) serves a block made anew in the same place, as a loop body's is
// on each pass, and never where the lookup would now find another variable or none.
TEST(Blocks, APlaceFoundBeforeServesOnlyWhereTheLookupFindsTheSameVariable) {
    const script_eval::Symbol x = script_eval::internName(u"x");
    auto top = ListVariableStack::makeTop(u"顶级块"_s);
    VariableStack* first = top->pushVariable(u"x"_s, 1);
    auto body = top->pushBlock(u"代码块"_s);
    auto loop = body->pushBlock(u"for外层体"_s);
    auto pass = loop->pushBlock(u"代码块"_s);
    std::uint32_t hops = 0;
    std::uint32_t index = 0;
    ASSERT_TRUE(pass->placeOf(pass->findVariable(x), hops, index));
    EXPECT_EQ(hops, 3u);
    EXPECT_EQ(index, 0u);
    pass->exeEnd();
    pass = loop->pushBlock(u"代码块"_s);
    EXPECT_EQ(pass->variableAt(x, hops, index), first);
    // The top-level block shows a later variable of the name too, which the lookup finds first.
    VariableStack* later = top->pushVariable(u"x"_s, 2);
    EXPECT_EQ(pass->findVariable(x), later);
    EXPECT_EQ(pass->variableAt(x, hops, index), nullptr);
    // A variable of the name in a block on the way hides both.
    VariableStack* near = body->pushVariable(u"x"_s, 3);
    auto other = body->pushBlock(u"代码块"_s);
    EXPECT_EQ(other->findVariable(x), near);
    EXPECT_EQ(other->variableAt(x, 1, 0), nullptr);
    // A block that is not top-level shows only what came before the block the lookup comes through.
    EXPECT_EQ(pass->findVariable(x), later);
    EXPECT_EQ(pass->variableAt(x, 2, 1), nullptr);
}

// Loop bodies made anew on each pass, at several depths of one recursion, each read their own variables.
TEST(Blocks, LoopBodiesOfARecursionReadTheirOwnVariables) {
    ScriptApp app;
    app.load(
        QStringLiteral("var log = [];\n"
                       "walk(n) { var tag = 'n$n';\n"
                       "  for (var i = 0; i < 2; i++) { var k = '$tag.$i'; listAdd(log, k); if (n > 0) walk(n - 1); }\n"
                       "}\nvar done = walk(2);"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("log"))),
              QStringLiteral("[n2.0, n1.0, n0.0, n0.1, n1.1, n0.0, n0.1, n2.1, n1.0, n0.0, n0.1, n1.1, n0.0, n0.1]"));
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').toStdString();
}

TEST(Blocks, NamedFunctionBlockDropsItsParametersAndStaysOpen) {
    ScriptApp app;
    app.load(QStringLiteral("f(a, [b = 2]) { return [a, b]; }\nvar r1 = f(); var r2 = f(1, null); var r3 = f(1);"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("r1"))), QStringLiteral("[null, 2]"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("r2"))), QStringLiteral("[1, null]"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("r3"))), QStringLiteral("[1, 2]"));
    EXPECT_EQ(app.top->toString().count(QStringLiteral("命名函数外层体:[[]]")), 1) << app.top->toString().toStdString();
}

TEST(Blocks, ClosuresSeeTheirCreationScopeOnlyInTheirFirstCall) {
    ScriptApp app;
    app.load(QStringLiteral("var t = 10; make() { var local = 1; return () => local; }\n"
                            "make2() { return (p) => p + t; }\n"
                            "var f = make(); var a = f(); var b = f(); var g = make2(); var c = g(1); var d = g(2);"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("a"))), QStringLiteral("1"));
    EXPECT_TRUE(app.var(QStringLiteral("b")).isNull());
    EXPECT_EQ(app.host->toasts.size(), 1);
    EXPECT_TRUE(app.host->toasts[0].startsWith(QStringLiteral("[local]并未定义")));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("c"))), QStringLiteral("11"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("d"))), QStringLiteral("12"));
}

// The same when both calls come from one call that never waits.
TEST(Blocks, ClosuresCalledTwiceByOneCallSeeTheirCreationScopeOnlyTheFirstTime) {
    ScriptApp app;
    app.load(QStringLiteral("apply(f, x) { return [f(x), f(x)]; }\n"
                            "main() { var k = 2; var g = (x) => k + x; return apply(g, 1); }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("[3, null]"));
    ASSERT_EQ(app.host->toasts.size(), 1) << app.host->toasts.join(u'\n').toStdString();
    EXPECT_TRUE(app.host->toasts[0].startsWith(QStringLiteral("[k]并未定义")));
}

// A function's parameters are seen by its own body (and what it creates), not by the functions it calls: the callee
// still finds the run-time table's entry of that name. A name read from the table until then finds the parameter
// once one of its name is bound. The name is this test's alone.
TEST(Blocks, AParameterIsSeenByItsBodyAndNotByTheFunctionsItCalls) {
    ScriptApp app;
    app.load(QStringLiteral("peekOnlyHere() { return onlyHereName; }\n"
                            "onlyHereName() { return 1; }\n"
                            "show(onlyHereName) { return [onlyHereName, peekOnlyHere() == onlyHereName]; }\n"
                            "main() { var r = [peekOnlyHere() == onlyHereName, show(5)]; listAdd(r, peekOnlyHere()"
                            " == onlyHereName); return r; }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("[true, [5, false], true]"));
    EXPECT_TRUE(app.host->toasts.isEmpty());
}

// Each program runs with its functions as they stand and with a declaration added at the start of each body (%1),
// which keeps the parameters in the function's block: results and reports agree.
TEST(Blocks, AFunctionThatDeclaresNothingRunsAsOneThatDoes) {
    const char* const programs[] = {
        "f(n) { %1 if (n < 2) return n; return f(n - 1) + f(n - 2); }\nmain() { return f(12); }",
        "f(a, b) { %1 a = a + 1; b++; a += b; return [a, b]; }\nmain() { return [f(1, 2), f(3, 4)]; }",
        "f(a, b) { %1 return [a, b]; }\nmain() { return [f(1), f(), f(1, 2, 3)]; }",
        "g() { %1 return x; }\nf(x) { %1 return [x, g()]; }\nmain() { return f(3); }",
        "var x = 7;\ng() { %1 return x; }\nf(x) { %1 x = 2; return [x, g()]; }\nmain() { return [f(3), x]; }",
        "f(n, s) { %1 while (n > 0) { s = s + n; n--; } return s; }\nmain() { return f(4, 0); }",
        "f(n, s) { %1 for (n = 0; n < 3; n++) { s = '$s$n'; } return [n, s]; }\nmain() { return f(9, ''); }",
        "f(e, l) { %1 for (e in l) { if (e == 2) break; } return e; }\nmain() { return f(0, [1, 2, 3]); }",
        "f(n) { %1 switch (n) { case 1: return 'one'; default: return '$n?'; } }\nmain() { return [f(1), f(2)]; }",
        "f(n) { %1\n  return n + null;\n}\nmain() { var r = f(1); return r; }",
        "f(m) { %1 m['k'] = 1; m.j = 2; return m; }\nmain() { return f({}); }",
        "f(a, b) { %1 return a - b; }\nmain() { var l = [3, 1, 2]; listSort(l, f); return l; }",
        ("f(n) { %1 return n < 1 ? 0 : n + f(n - 1); }\nmain() { var r = []; for (var i = 0; i < 3; i++) {"
         " listAdd(r, f(i)); } return r; }"),
        "f(n) { %1 if (n > 0) { f(n - 1); } return n; }\nmain() { return f(3); }",
    };
    // Arrows, whose parameters stay in their block when one has a default value.
    const char* const arrows[] = {
        "main() { var k = -1; var l = [3, 1, 2]; listSort(l, (a, b%1) => (a - b) * k); return l; }",
        "f(n%1) => n < 2 ? n : f(n - 1) + f(n - 2);\nmain() { return f(10); }",
        ("main() { var fs = []; for (var i = 0; i < 3; i++) { listAdd(fs, (x%1) => x + i); }"
         " return [fs[0](10), fs[2](10)]; }"),
        "main() {\n  var g = (x%1) => x + null;\n  return g(1);\n}",
        "mk(k) { return (x%1) => x + k; }\nmain() { var g = mk(5); return [g(1), g(2)]; }",
        "main() { var f; f = (n%1) => n < 1 ? 0 : n + f(n - 1); return f(4); }",
        "mk() { var f; f = (n%1) => n < 1 ? 0 : n + f(n - 1); return f; }\nmain() { var f = mk(); return [f(3), f(2)]; "
        "}",
    };
    std::vector<std::pair<const char*, std::pair<const char*, const char*>>> runs;
    for (const char* program : programs)
        runs.push_back({program, {"", "var unused = 0;"}});
    for (const char* program : arrows)
        runs.push_back({program, {"", ", [unused = 0]"}});
    for (const auto& [program, extras] : runs) {
        QStringList results;
        QStringList reports;
        for (const char* extra : {extras.first, extras.second}) {
            ScriptApp app;
            app.load(QString::fromUtf8(program).arg(QString::fromUtf8(extra)));
            results << base::textForm(app.call(QStringLiteral("main")));
            // The reports quote the source: quoted without the addition.
            reports << QString(app.host->tipsSeen.join(u'\n') + app.host->toasts.join(u'\n'))
                           .remove(QString::fromUtf8(extra));
        }
        EXPECT_EQ(results[0], results[1]) << program;
        EXPECT_EQ(reports[0], reports[1]) << program;
    }
}

// A name that the run-time table lacked is found there once a later script defines it.
TEST(Blocks, ANameMissingFromTheTableIsFoundOnceDefined) {
    ScriptApp app;
    app.load(QStringLiteral("peekLater() { return laterOnlyName; }"));
    EXPECT_TRUE(app.call(QStringLiteral("peekLater")).isNull());
    EXPECT_EQ(app.host->toasts.size(), 1);
    app.load(QStringLiteral("laterOnlyName() { return 1; }"));
    EXPECT_TRUE(app.call(QStringLiteral("peekLater")).isFunction());
    EXPECT_EQ(app.host->toasts.size(), 1);
}

struct StatementCase {
    const char* body;
    const char* result;
};

class Statements : public ::testing::TestWithParam<StatementCase> {};

TEST_P(Statements, RunWithTheirQuirks) {
    const StatementCase& c = GetParam();
    ScriptApp app;
    app.load(QStringLiteral("var log = [];\na() { listAdd(log, 'a'); } b() { listAdd(log, 'b'); }\n"
                            "main() { %1 }")
                 .arg(QString::fromUtf8(c.body)));
    const Value r = app.call(QStringLiteral("main"));
    EXPECT_EQ(base::textForm(r), QString::fromUtf8(c.result)) << c.body;
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Statements,
    ::testing::Values(
        StatementCase{"{ return 1; a(); } a(); return 2;", "1"},
        StatementCase{"while (true) { return 1; } return 2;", "1"},
        StatementCase{"var fs = []; for (var i = 0; i < 3; i++) { listAdd(fs, () => i); }"
                      " return [fs[0](), fs[1](), fs[2]()];",
                      "[0, 1, 2]"},
        StatementCase{"var n = 0; for (var i = 0; i < 3; i++) { i = 10; n++; } return n;", "3"},
        // The initialiser runs once, the updaters once per iteration.
        StatementCase{"var u = 0; for (var i = 0; i < 4; i++, u++) {} return u;", "4"},
        StatementCase{"var d = 0; var u = 0; for (var i = d++; i < 4; i++, u++) {} return [d, u];", "[1, 4]"},
        StatementCase{"var r = []; for (var i = 0; i < 3; i++) { listAdd(r, i); i = i + 10; } return r;", "[0, 1, 2]"},
        StatementCase{"var r = []; for (var i = 0, j = 10; i < 3; i++, j--) { listAdd(r, [i, j]); } return r;",
                      "[[0, 10], [1, 9], [2, 8]]"},
        StatementCase{"var r = []; for (var i = 0; i < 5; i++) { if (i == 1) continue; if (i == 3) break;"
                      " listAdd(r, i); } return r;",
                      "[0, 2]"},
        StatementCase{"var i; var s = 0; for (i = 0; i < 4; i++) { if (i == 2) continue; s += i; } return [i, s];",
                      "[4, 4]"},
        StatementCase{"switch (2) { case 1: case 2: case 3: a(); break; default: b(); } return log;", "[a]"},
        StatementCase{"switch (9) { case 1: case 2: case 3: a(); break; default: b(); } return log;", "[b]"},
        StatementCase{"switch (1) { case 1: default: b(); } return log;", "[]"},
        StatementCase{"switch (1) { case 1 when false: a(); } return log;", "[a]"},
        StatementCase{"var n = 0; while (n < 5) { n++; switch (n) { case 2: break; case 3: continue; } a(); }"
                      " return log;",
                      "[a, a, a, a]"},
        StatementCase{"var r = []; for (var e in {'a': 1}) { listAdd(r, e); } return r;", "[{key: a, value: 1}]"},
        StatementCase{"var e; var r = []; for (e in [1, 2, 3]) { if (e == 2) break; listAdd(r, e); } return [r, e];",
                      "[[1], 2]"},
        StatementCase{"var x = 1; var x = 2; return x;", "2"},
        StatementCase{"var x = 1; { var x = 2; a(); } return x;", "1"},
        StatementCase{"var x = 1; { var y = x + 1; x = y; } return [x, y];", "[2, null]"},
        StatementCase{"var n = 0; while (true) { n++; if (n > 3) break; } return n;", "4"},
        // Counted loops over integers, and what leaves their shape on the way.
        StatementCase{"var t = ''; for (var i = 3; i > 0; i--) { t = '$t$i,'; } return t;", "3,2,1,"},
        StatementCase{"var s = 0; for (var i = 1; i <= 4; i++) { s = s + i; } return s;", "10"},
        StatementCase{"var s = 0; for (var i = 4; i >= 0; --i) { s = s * 10 + i; } return s;", "43210"},
        StatementCase{"var t = ''; for (var i = 0.5; i < 3; i++) { t = '$t$i,'; } return t;", "0.5,1.5,2.5,"},
        StatementCase{"var i; var t = ''; for (i = 0; i < 9; i++) { if (i == 2) i = 6.5; t = '$t$i,'; }"
                      " return [i, t];",
                      "[9.5, 0,1,6.5,7.5,8.5,]"},
        StatementCase{"var s = 0; for (var i = 0; i < 5; i++) { var k = i * 2; { var m = k + 1; s = s + m; } }"
                      " return s;",
                      "25"},
        StatementCase{"var s = 0; for (var i = 0; i < 9; i++) { if (i == 4) break; if (i == 1) continue;"
                      " s = s + i; } return s;",
                      "5"},
        StatementCase{"for (var i = 0; i < 9; i++) { if (i == 3) return i; } return -1;", "3"},
        StatementCase{"var t = ''; for (var i = 0; i < 2; i++) { for (var i = 5; i < 7; i++) { t = '$t$i,'; } }"
                      " return t;",
                      "5,6,5,6,"},
        StatementCase{"var fs = []; var t = ''; for (var i = 0; i < 3; i++) { var f = () => i; t = '$t${f()},'; }"
                      " return t;",
                      "0,1,2,"}));

// Blocks made anew where one just went, as loop bodies and calls make them, find every name as a search would: the
// outer variables, a variable of the body from its declaration on, and what a block that a function kept sees.
class BlocksMadeAnew : public ::testing::TestWithParam<StatementCase> {};

TEST_P(BlocksMadeAnew, FindWhatASearchFinds) {
    const StatementCase& c = GetParam();
    ScriptApp app;
    app.load(QStringLiteral("var top = 100;\nf(n) { var m = n + 1; return m + top; }\nmain() { %1 }")
                 .arg(QString::fromUtf8(c.body)));
    // Twice: the second run meets every site warm, and reports what the first reported.
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(c.result)) << c.body;
    const QStringList firstTips = app.host->tipsSeen;
    app.host->tipsSeen.clear();
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(c.result)) << c.body;
    EXPECT_EQ(app.host->tipsSeen, firstTips) << c.body;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlocksMadeAnew,
    ::testing::Values(
        StatementCase{"var s = 0; var t = 10; for (var i = 0; i < 5; i++) { var k = i * 2; s = s + k + t; } return s;",
                      "70"},
        StatementCase{"var x = 1; var s = 0; for (var i = 0; i < 3; i++) { s = s + x; var x = 10; s = s + x; }"
                      " return [s, x];",
                      "[33, 1]"},
        StatementCase{"var s = 0; for (var i = 0; i < 4; i++) { { var i = 7; s = s + i; } s = s + i; } return s;",
                      "34"},
        StatementCase{"var s = 0; for (var i = 0; i < 3; i++) { s = s + f(i); } return s;", "306"},
        // A closure sees its creation block in its first call only: the others fail to add null.
        StatementCase{"var fs = []; var x = 1; for (var i = 0; i < 3; i++) { var k = i; listAdd(fs, () => k + x); }"
                      " var s = []; for (var g in fs) { listAdd(s, g()); } x = 5;"
                      " for (var g in fs) { listAdd(s, g()); } return s;",
                      "[1, 2, 3, null, null, null]"},
        StatementCase{"var s = []; var i = 0; while (i < 3) { var k = i; { var j = k; listAdd(s, j + top); }"
                      " var top = 1; listAdd(s, top); i = i + 1; } return [s, top];",
                      "[[100, 1, 101, 1, 102, 1], 100]"},
        // A counted loop's body block serves the next pass while nothing else holds it: each pass starts without
        // the variables of the last, and one that a function kept, or that holds a block, is made anew.
        StatementCase{"var k = 'o'; var out = []; for (var i = 0; i < 3; i++) { listAdd(out, k); var k = i;"
                      " listAdd(out, k); } return [out, k];",
                      "[[o, 0, o, 1, o, 2], o]"},
        StatementCase{"var out = []; var keep = []; for (var i = 0; i < 3; i++) { var k = i * 10;"
                      " listAdd(keep, () => k); listAdd(out, k); } listAdd(out, keep[0]()); return out;",
                      "[0, 10, 20, 0]"},
        StatementCase{"var out = []; for (var i = 0; i < 4; i++) { var k = i; { var j = k + 1; listAdd(out, j); }"
                      " if (k == 2) break; } return out;",
                      "[1, 2, 3]"},
        StatementCase{"var out = []; for (var i = 0; i < 6; i += 2) { var k = '$i'; listAdd(out, k); } return out;",
                      "[0, 2, 4]"}));

// A counted loop whose body keeps its block from pass to pass leaves the blocks as one that made them anew: none
// of the loop's blocks stays after it, whether it ran to its end or a return left it.
TEST(Blocks, ALoopBodyKeptFromPassToPassLeavesNoBlockBehind) {
    ScriptApp app;
    app.load(u"var out = [];\nfill() { for (var i = 0; i < 3; i++) { var k = i; listAdd(out, k); } return out; }\n"
             "f() { for (var i = 0; i < 3; i++) { var k = i; if (i == 1) return k; } return -1; }\n"
             "var filled = fill();\nvar r = f();\nvar s = f();"_s);
    EXPECT_EQ(base::textForm(app.var(u"filled"_s)), u"[0, 1, 2]"_s);
    EXPECT_EQ(base::textForm(app.var(u"r"_s)), u"1"_s);
    EXPECT_EQ(base::textForm(app.var(u"s"_s)), u"1"_s);
    EXPECT_FALSE(app.top->toString().contains(u"for外层体"_s)) << app.top->toString().toStdString();
    EXPECT_FALSE(app.top->toString().contains(u"代码块"_s)) << app.top->toString().toStdString();
}

// A function called twice at the top level, with declarations between the calls, reads what a search finds: the
// run-time table's entry, then a variable of the name declared between; a variable whose block's items moved to a
// larger list, where it stands now. Its call's block is made where the last one went, and the top-level block's
// items reach their list's end at some count of the declarations before.
TEST(Blocks, AFunctionCalledAgainAtTheTopLevelReadsWhatTheDeclarationsBetweenLeft) {
    for (int before = 0; before < 6; ++before) {
        QString fill;
        for (int i = 0; i < before; ++i)
            fill += u"var fill%1 = %1;\n"_s.arg(i);
        ScriptApp app;
        app.load(u"hold() { var lateName = 0; return lateName; }\nvar held = hold();\n"
                 "lateName() { return 1; }\npeek() { var d = 0; return lateName; }\n"_s +
                 fill + u"var first = peek();\nvar lateName = 5;\nvar second = peek();"_s);
        EXPECT_TRUE(app.var(u"first"_s).isFunction()) << before;
        EXPECT_EQ(base::textForm(app.var(u"second"_s)), u"5"_s) << before;
        QString many;
        for (int i = 0; i < 3 * before; ++i)
            many += u"var many%1 = %1;\n"_s.arg(i);
        ScriptApp moved;
        moved.load(u"var a = 'A';\nh() { var d = 0; return a; }\n"_s + fill + u"var first = h();\n"_s + many +
                   u"var second = h();"_s);
        EXPECT_EQ(base::textForm(moved.var(u"first"_s)), u"A"_s) << before;
        EXPECT_EQ(base::textForm(moved.var(u"second"_s)), u"A"_s) << before;
        EXPECT_TRUE(app.host->toasts.isEmpty() && moved.host->toasts.isEmpty()) << before;
    }
}

// Each program runs with a counted loop (`i < 3`, `i++`) and with the same loop in another shape: results and
// reports agree.
TEST(Statements, ACountedLoopRunsAndReportsAsTheSameLoopInAnotherShape) {
    const char* const programs[] = {
        "var t = ''; for (var i = 0; %1; %2) { t = '$t$i,'; } return t;",
        "var t = ''; for (var i = 1.5; %1; %2) { t = '$t$i,'; } return t;",
        "var t = ''; for (var i = null; %1; %2) { t = '$t$i,'; } return t;",
        "var t = ''; for (var i = 'a'; %1; %2) { t = '$t$i,'; } return t;",
        "var n; var t = ''; for (var i = 0; %1; %2) { t = '$t$i,'; n = n + i; } return t;",
        "var t = ''; for (var i = 0; %1; %2) { if (i == 1) { var i = 'x'; t = '$t$i,'; } t = '$t$i,'; } return t;",
        "var i = -2; var t = ''; for (i = -2; %1; %2) { if (i == 0) i = 1.25; t = '$t$i,'; } return [i, t];",
        "var t = ''; for (i = 0; %1; %2) { t = '$t$i,'; } return t;",
    };
    for (const char* program : programs) {
        QStringList results;
        QStringList tips;
        for (const auto& [condition, updater] : {std::pair{"i < 3", "i++"}, std::pair{"i < 3 + 0", "i += 1"}}) {
            ScriptApp app;
            app.load(
                QStringLiteral("main() {\n  %1\n}")
                    .arg(QString::fromUtf8(program).arg(QString::fromUtf8(condition), QString::fromUtf8(updater))));
            results << base::textForm(app.call(QStringLiteral("main")));
            tips << app.host->tipsSeen.join(u'\n').replace(u"i < 3 + 0"_s, u"i < 3"_s);
        }
        EXPECT_EQ(results[0], results[1]) << program;
        EXPECT_EQ(tips[0], tips[1]) << program;
    }
}

TEST(Statements, ACountedLoopWithDeclarationsRunsAMillionIterations) {
    ScriptApp app;
    app.load(QStringLiteral("main() { var s = 0; for (var i = 0; i < 1000000; i++) { s = s + i; } return s; }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("499999500000"));
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
}

TEST(Statements, ForInOverATextShowsATipAndRunsNothing) {
    ScriptApp app;
    app.load(QStringLiteral("var n = 0; main() { for (var e in 'abc') { n++; } return n; }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("0"));
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(
        QStringLiteral("e|[for...in...]只能遍历List及Map，但此时正在遍历[String]\n'abc'\n")));
}

TEST(Statements, ChangingAListDuringForInFails) {
    ScriptApp app;
    app.load(QStringLiteral(
        "var l = [1, 2]; var n = 0;\nmain() { if (true) { for (var e in l) { listAdd(l, 3); n++; } } }"));
    app.call(QStringLiteral("main"));
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].contains(QStringLiteral("Concurrent modification")));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("n"))), QStringLiteral("1"));
}

} // namespace
