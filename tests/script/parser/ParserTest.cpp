/*
 * Parses Dart source text and checks the trees and error lists that come back. Most tests go
 * through parsed(), which also runs checkTree, so the rules about parents and ranges are checked
 * along with whatever the test is after. Expected trees are mostly written as text: shape()
 * renders a node, and expressionShape() wraps an expression in a variable declaration, expects
 * zero errors and renders the initialiser. Other tests reach nodes with findKind() or by role.
 * Nodes are plain pointers into a dart::Unit, so a test has to hold the unit's shared_ptr for as
 * long as it uses them.
 */
#include "script/parser/Ast.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// readable QString values in failure messages
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using dart::Kind;
using dart::Node;
using dart::Role;

namespace {

// Checks what every tree must hold: parent links, children inside their parent and in source order. A walk with a
// list of its own: chains make trees as deep as they are long.
void checkTree(const Node* root, const QString& source) {
    std::vector<const Node*> todo{root};
    while (!todo.empty()) {
        // Taking from the back visits the last child first. The order doesn't matter, as a node is
        // compared with its own children alone.
        const Node* n = todo.back();
        todo.pop_back();
        ASSERT_LE(n->begin, n->end);
        ASSERT_LE(n->end, static_cast<std::uint32_t>(source.size()));
        // last moves along the siblings, from the parent's begin to the end of the child just
        // checked. For a + b at 0 to 5 it goes 0, 1, 5, so b at 4 passes, while a child that
        // overlaps the one before it fails.
        std::uint32_t last = n->begin;
        for (const Node* c : n->all()) {
            // A failed ASSERT leaves checkTree but not its caller, which is why the random-input
            // test asks HasFatalFailure afterwards.
            ASSERT_EQ(c->parent, n) << c->kindName().data();
            ASSERT_GE(c->begin, last) << c->kindName().data() << " in " << n->kindName().data();
            ASSERT_LE(c->end, n->end) << c->kindName().data() << " in " << n->kindName().data();
            last = c->end;
            todo.push_back(c);
        }
    }
}

// A broken tree is recorded as a test failure and the unit is returned all the same. Syntax errors
// aren't looked at here, so tests of broken source can use this too and check errorCount
// themselves.
std::shared_ptr<const dart::Unit> parsed(const QString& source) {
    auto unit = dart::parse(source);
    checkTree(unit->root(), unit->source());
    return unit;
}

// Gives one line per error, in the form line:column message, and an empty string when there are
// none. Tests use it both as failure text and as a text to search.
QString errorsOf(const dart::Unit& unit) {
    QStringList out;
    for (const auto& e : unit.errors()) {
        auto at = unit.lineColumn(e.offset);
        // The message is filled in last, so a percent sign and digit inside it can't be taken for
        // one of the markers.
        out << QStringLiteral("%1:%2 %3").arg(at.line).arg(at.column).arg(e.message);
    }
    return out.join(u'\n');
}

// A compact picture of a tree: names and literals as written, operators with their operands,
// every other node as Kind(children).
QString shape(const Node* n) {
    // An absent node becomes _, so a tree that lacks what a test asked for shows up as a text
    // mismatch instead of a null access.
    if (!n) return QStringLiteral("_");
    switch (n->kind) {
    // Leaves print as written, quotes included, so the string 'a' can be told from the name a in
    // an expected text.
    case Kind::SimpleIdentifier:
    case Kind::IntegerLiteral:
    case Kind::DoubleLiteral:
    case Kind::BooleanLiteral:
    case Kind::NullLiteral:
    case Kind::SimpleStringLiteral:
    case Kind::ThisExpression:
        return n->source().toString();
    default:
        break;
    }
    QStringList parts;
    for (const Node* c : n->all())
        parts << shape(c);
    // The operator's text where the node has an operator, else the kind name. The last case of the
    // switch below prints the kind name in either event and adds head when it is marked.
    QString head = n->op != dart::Tok::None ? QString(n->opText()) : QString(n->kindName());
    // member and index accesses show only the operators that change their meaning
    bool marked = n->op == dart::Tok::QuestionDot || n->op == dart::Tok::Question || n->op == dart::Tok::DotDot ||
                  n->op == dart::Tok::QuestionDotDot;
    // Operators come first and nested ones keep their own parentheses, as in (+ a (* b c)), so
    // grouping can be read off without knowing precedence. Details that are neither children nor
    // marked operators are left out: a is int? prints like a is int, and ...?c like ...c. A test
    // that depends on such a detail has to look at the node itself.
    switch (n->kind) {
    case Kind::BinaryExpression:
    case Kind::AssignmentExpression:
    case Kind::PrefixExpression:
        // Both texts go into one arg call, which fills the markers in a single pass. With two
        // chained calls, source text that looks like a marker could be replaced as well.
        return QStringLiteral("(%1 %2)").arg(head, parts.join(u' '));
    case Kind::PostfixExpression:
        // The word post keeps b-- apart from --b: the first gives (b post--), the second (-- b).
        return QStringLiteral("(%1 post%2)").arg(parts.join(u' '), head);
    case Kind::ConditionalExpression:
        return QStringLiteral("(? %1)").arg(parts.join(u' '));
    case Kind::ParenthesizedExpression:
        // Square brackets stand for parentheses written in the source, so (a + b) * c gives (* [(+
        // a b)] c) and can be told from grouping that comes from precedence.
        return QStringLiteral("[%1]").arg(parts.join(u' '));
    default:
        return QStringLiteral("%1%2(%3)").arg(QString(n->kindName()), marked ? head : QString(), parts.join(u' '));
    }
}

// The expression that initialises `var x = ...;`.
const Node* initializerOf(const dart::Unit& unit) {
    // Goes by role from the first declaration to its first variable. A step can be missing in
    // broken source or in another kind of declaration, and then the result is null, which shape()
    // prints as _.
    const Node* decl = unit.root()->child(Role::Declaration);
    if (!decl) return nullptr;
    const Node* list = decl->child(Role::Variables);
    const Node* var = list ? list->child(Role::Variable) : nullptr;
    return var ? var->child(Role::Initializer) : nullptr;
}

QString expressionShape(const QString& expression) {
    // The local variable keeps the unit alive until shape() has turned its nodes into text. Errors
    // are checked with EXPECT, because ASSERT can't be used in a function that returns a value.
    auto unit = parsed(QStringLiteral("var x = %1;").arg(expression));
    EXPECT_EQ(unit->errorCount(), 0u) << expression.toStdString() << "\n" << errorsOf(*unit).toStdString();
    return shape(initializerOf(*unit));
}

// Every kind below the node, in pre-order.
void collectKinds(const Node* n, QStringList& out) {
    out << QString(n->kindName());
    for (const Node* c : n->all())
        collectKinds(c, out);
}

// Serves the failure text: it tells what a tree did hold when the wanted kind is missing from it.
QStringList kindsOf(const dart::Unit& unit) {
    QStringList out;
    collectKinds(unit.root(), out);
    return out;
}

// Looks at the node itself, then at the children in order, depth first, so an outer match wins
// over an inner one and an earlier one over a later. It recurses once per tree level, as shape()
// does, so neither is used on the trees of very long operator chains.
const Node* findKind(const Node* n, Kind kind) {
    if (n->kind == kind) return n;
    for (const Node* c : n->all())
        if (const Node* f = findKind(c, kind)) return f;
    return nullptr;
}

} // namespace

TEST(DartParser, OperatorPrecedenceAndAssociativity) {
    struct Case {
        const char* source;
        const char* shape;
    } cases[] = {
        {"a + b * c", "(+ a (* b c))"},
        {"a * b + c", "(+ (* a b) c)"},
        {"a - b - c", "(- (- a b) c)"},
        {"a / b ~/ c % d", "(% (~/ (/ a b) c) d)"},
        {"a = b = c", "(= a (= b c))"},
        {"a += b ?? c", "(+= a (?? b c))"},
        {"a ?? b ?? c", "(?? (?? a b) c)"},
        {"a || b && c", "(|| a (&& b c))"},
        {"a && b || c", "(|| (&& a b) c)"},
        {"a == b && c != d", "(&& (== a b) (!= c d))"},
        {"a < b == c > d", "(== (< a b) (> c d))"},
        {"a | b ^ c & d", "(| a (^ b (& c d)))"},
        {"a << 1 + 2", "(<< a (+ 1 2))"},
        {"a >> b >>> c", "(>>> (>> a b) c)"},
        {"a >= b", "(>= a b)"},
        {"a & b == c", "(== (& a b) c)"},
        {"-a * b", "(* (- a) b)"},
        {"!a && b", "(&& (! a) b)"},
        {"-a.b", "(- PrefixedIdentifier(a b))"},
        {"- -a", "(- (- a))"},
        {"~a | b", "(| (~ a) b)"},
        {"++a + b--", "(+ (++ a) (b post--))"},
        {"a! + b", "(+ (a post!) b)"},
        {"a ? b : c ? d : e", "(? a b (? c d e))"},
        {"a ?? b ? c : d", "(? (?? a b) c d)"},
        {"a = b ? c : d", "(= a (? b c d))"},
        {"(a + b) * c", "(* [(+ a b)] c)"},
        {"a is int && b", "(&& IsExpression(a NamedType(int)) b)"},
        {"(a as int) + b", "(+ [AsExpression(a NamedType(int))] b)"},
        {"a is int ? b : c", "(? IsExpression(a NamedType(int)) b c)"},
        {"a is int? ? b : c", "(? IsExpression(a NamedType(int)) b c)"},
        {"a + b is int", "IsExpression((+ a b) NamedType(int))"},
        {"a >>= 2", "(>>= a 2)"},
        {"a >>>= 2", "(>>>= a 2)"},
        {"a ??"
         "= b",
         "(??"
         "= a b)"},
        {"await a + b", "(+ AwaitExpression(a) b)"},
        {"-await a", "(- AwaitExpression(a))"},
        {"a ?? throw b", "(?? a ThrowExpression(b))"},
    };
    // EXPECT rather than ASSERT, so one bad row doesn't hide the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ(expressionShape(QString::fromUtf8(c.source)), QString::fromUtf8(c.shape)) << c.source;
}

TEST(DartParser, SelectorsCallsAndCascades) {
    // Names aren't resolved, so a.b is a PrefixedIdentifier whatever a is, and a further .c makes
    // a PropertyAccess around it. In f<int>(1) the angle brackets hold type arguments, while f(a <
    // b, c > d) is two comparisons. A cascade's target is the first child of CascadeExpression,
    // and its sections have no target of their own: in a..b = 1..c() the call belongs to a, not to
    // 1. In x = a..b() the whole cascade is the assigned value.
    struct Case {
        const char* source;
        const char* shape;
    } cases[] = {
        {"a.b", "PrefixedIdentifier(a b)"},
        {"a.b.c", "PropertyAccess(PrefixedIdentifier(a b) c)"},
        {"a?.b", "PropertyAccess?.(a b)"},
        {"f(1, x: 2)", "MethodInvocation(f ArgumentList(1 NamedExpression(Label(x) 2)))"},
        {"a.f()", "MethodInvocation(a f ArgumentList())"},
        {"a?.f()", "MethodInvocation?.(a f ArgumentList())"},
        {"a.b.f()", "MethodInvocation(PrefixedIdentifier(a b) f ArgumentList())"},
        {"f()()", "FunctionExpressionInvocation(MethodInvocation(f ArgumentList()) ArgumentList())"},
        {"(f)(1)", "FunctionExpressionInvocation([f] ArgumentList(1))"},
        {"a[0][1]", "IndexExpression(IndexExpression(a 0) 1)"},
        {"a?[0]", "IndexExpression?(a 0)"},
        {"f<int>(1)", "MethodInvocation(f TypeArgumentList(NamedType(int)) ArgumentList(1))"},
        {"a < b", "(< a b)"},
        {"f(a < b, c > d)", "MethodInvocation(f ArgumentList((< a b) (> c d)))"},
        {"a..b = 1..c()", "CascadeExpression(a (= PropertyAccess..(b) 1) MethodInvocation..(c ArgumentList()))"},
        {"a?..b..[0] = 2", "CascadeExpression(a PropertyAccess?..(b) (= IndexExpression..(0) 2))"},
        {"x = a..b()", "(= x CascadeExpression(a MethodInvocation..(b ArgumentList())))"},
        {"new A.b<int>()", "InstanceCreationExpression(ConstructorName(NamedType(ImportPrefixReference(A) b "
                           "TypeArgumentList(NamedType(int)))) ArgumentList())"},
        {"const A(1)", "InstanceCreationExpression(ConstructorName(NamedType(A)) ArgumentList(1))"},
        {"List<int>.filled(1, 0)",
         "InstanceCreationExpression(ConstructorName(NamedType(List TypeArgumentList(NamedType(int))) filled) "
         "ArgumentList(1 0))"},
        {"this.a", "PropertyAccess(this a)"},
        {"super.f()", "MethodInvocation(SuperExpression() f ArgumentList())"},
        {"f<int>", "FunctionReference(f TypeArgumentList(NamedType(int)))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expressionShape(QString::fromUtf8(c.source)), QString::fromUtf8(c.shape)) << c.source;
}

TEST(DartParser, VariablePatternsTakeGuardsAndDotShorthandsParse) {
    // The first three rows tell apart what may follow case: an untyped variable, a typed one, and
    // a variable with a cast, where as int wraps the variable pattern. A leading dot starts a
    // shorthand, and in g(.red.value) that shorthand is the target of an ordinary property access.
    struct Case {
        const char* source;
        Kind kind; // the node whose shape is checked, the first of its kind
        const char* shape;
    } cases[] = {
        {"f(v) { switch (v) { case var x when x > 0: return x; } }", Kind::GuardedPattern,
         "GuardedPattern(DeclaredVariablePattern(x) WhenClause((> x 0)))"},
        {"f(v) { switch (v) { case final int x when x > 0: return x; } }", Kind::GuardedPattern,
         "GuardedPattern(DeclaredVariablePattern(NamedType(int) x) WhenClause((> x 0)))"},
        {"f(v) { switch (v) { case final x as int: return x; } }", Kind::GuardedPattern,
         "GuardedPattern(CastPattern(DeclaredVariablePattern(x) NamedType(int)))"},
        {"f(v) { if (v case var x? when x > 1) {} }", Kind::GuardedPattern,
         "GuardedPattern(NullCheckPattern(DeclaredVariablePattern(x)) WhenClause((> x 1)))"},
        {"f(v) { return switch (v) { var x when x > 0 => x, _ => 0 }; }", Kind::GuardedPattern,
         "GuardedPattern(DeclaredVariablePattern(x) WhenClause((> x 0)))"},
        {"f() { Color c = .red; }", Kind::DotShorthandPropertyAccess, "DotShorthandPropertyAccess(red)"},
        {"f() { var n = .parse('1'); }", Kind::DotShorthandInvocation,
         "DotShorthandInvocation(parse ArgumentList('1'))"},
        {"f() { A a = .new(1); }", Kind::DotShorthandConstructorInvocation,
         "DotShorthandConstructorInvocation(new ArgumentList(1))"},
        {"f() { g(.red.value); }", Kind::PropertyAccess, "PropertyAccess(DotShorthandPropertyAccess(red) value)"},
    };
    for (const auto& c : cases) {
        auto unit = parsed(QString::fromUtf8(c.source));
        EXPECT_EQ(unit->errorCount(), 0u) << c.source << "\n" << errorsOf(*unit).toStdString();
        // findKind gives null if the kind is missing; shape() then prints _ and the row fails by
        // comparison, with its source shown.
        const Node* n = findKind(unit->root(), c.kind);
        EXPECT_EQ(shape(n), QString::fromUtf8(c.shape)) << c.source;
    }
}

TEST(DartParser, CollectionsRecordsAndFunctions) {
    // Braces give SetOrMapLiteral for sets and maps alike, also for the empty {}. A trailing comma
    // makes (1,) a record, where (1) would be a parenthesised expression. Parentheses followed by
    // an arrow or a body are a parameter list, so (a) => a is a function. Elements such as if and
    // for nest inside the literal and hold their own parts, as in IfElement(a 2 3).
    struct Case {
        const char* source;
        const char* shape;
    } cases[] = {
        {"[1, if (a) 2 else 3, for (var i in l) i, ...b, ...?c]",
         "ListLiteral(1 IfElement(a 2 3) ForElement(ForEachPartsWithDeclaration(DeclaredIdentifier(i) l) i) "
         "SpreadElement(b) SpreadElement(c))"},
        {"{}", "SetOrMapLiteral()"},
        {"{1, 2}", "SetOrMapLiteral(1 2)"},
        {"<String, int>{'a': 1, if (b) 'c': 2}",
         "SetOrMapLiteral(TypeArgumentList(NamedType(String) NamedType(int)) MapLiteralEntry('a' 1) "
         "IfElement(b MapLiteralEntry('c' 2)))"},
        {"const [1]", "ListLiteral(1)"},
        {"()", "RecordLiteral()"},
        {"(1,)", "RecordLiteral(1)"},
        {"(1, n: 2)", "RecordLiteral(1 NamedExpression(Label(n) 2))"},
        {"(a) => a", "FunctionExpression(FormalParameterList(SimpleFormalParameter(a)) ExpressionFunctionBody(a))"},
        {"() async {}", "FunctionExpression(FormalParameterList() BlockFunctionBody(Block()))"},
        {"<T>(T t) => t",
         "FunctionExpression(TypeParameterList(TypeParameter(T)) FormalParameterList(SimpleFormalParameter("
         "NamedType(T) t)) ExpressionFunctionBody(t))"},
        {"switch (x) {1 => 'a', _ => 'b'}",
         "SwitchExpression(x SwitchExpressionCase(GuardedPattern(ConstantPattern(1)) 'a') "
         "SwitchExpressionCase(GuardedPattern(WildcardPattern(_)) 'b'))"},
        {"#a.b", "SymbolLiteral(a b)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expressionShape(QString::fromUtf8(c.source)), QString::fromUtf8(c.shape)) << c.source;
}

TEST(DartParser, LiteralValuesAreDecoded) {
    // Any other kind of node gives a marker text, so a wrong parse shows up in the comparison
    // instead of having stringValue read from the wrong node.
    auto str = [](const char* source) {
        auto unit = parsed(QStringLiteral("var x = %1;").arg(QString::fromUtf8(source)));
        const Node* e = initializerOf(*unit);
        return e && e->kind == Kind::SimpleStringLiteral ? e->stringValue() : QStringLiteral("<not a string>");
    };
    // After triple quotes a first line that is blank is dropped with its line break, and \r\n
    // counts as one break: three quotes, two spaces, \r\n and x give just x. With text on the
    // first line nothing is dropped, so a and its newline both stay. A backslash before a letter
    // with no meaning of its own gives the letter, so \q is q, and a raw string keeps its
    // backslashes and dollar signs.
    struct StringCase {
        const char* source;
        QString value;
    } strings[] = {
        {R"('a\nb\tc')", QStringLiteral("a\nb\tc")},
        {R"('\r\b\f\v')", QStringLiteral("\r\b\f\v")},
        {R"("\x41\u0042\u{43}")", QStringLiteral("ABC")},
        {R"('\u{1F600}')", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {R"('\$ \' \" \\ \q')", QStringLiteral("$ ' \" \\ q")},
        {R"(r'\n$x')", QStringLiteral("\\n$x")},
        {"'''\n  line\n'''", QStringLiteral("  line\n")},
        {"\"\"\"  \r\nx\"\"\"", QStringLiteral("x")},
        {"'''a\n'''", QStringLiteral("a\n")},
        {"''", QString()},
    };
    for (const auto& c : strings)
        EXPECT_EQ(str(c.source), c.value) << c.source;

    // i counts for integer rows and d for double rows; the other field is a filler 0. Sixteen hex
    // F digits set all 64 bits, which is -1 as a signed number. Underscores between digits are
    // skipped, so 1_0.2_5 is 10.25.
    struct NumberCase {
        const char* source;
        Kind kind;
        std::int64_t i;
        double d;
    } numbers[] = {
        {"0", Kind::IntegerLiteral, 0, 0},
        {"1_000_000", Kind::IntegerLiteral, 1000000, 0},
        {"0xFF", Kind::IntegerLiteral, 255, 0},
        {"0xFFFFFFFFFFFFFFFF", Kind::IntegerLiteral, -1, 0},
        {"9223372036854775807", Kind::IntegerLiteral, std::numeric_limits<std::int64_t>::max(), 0},
        {"1.5", Kind::DoubleLiteral, 0, 1.5},
        {"1e3", Kind::DoubleLiteral, 0, 1000},
        {".5", Kind::DoubleLiteral, 0, 0.5},
        {"2.5E-1", Kind::DoubleLiteral, 0, 0.25},
        {"1_0.2_5", Kind::DoubleLiteral, 0, 10.25},
    };
    for (const auto& c : numbers) {
        auto unit = parsed(QStringLiteral("var x = %1;").arg(QString::fromUtf8(c.source)));
        const Node* e = initializerOf(*unit);
        // ASSERT here and on the kind, since the lines below read through e and pick the value
        // field by its kind.
        ASSERT_TRUE(e) << c.source;
        ASSERT_EQ(e->kind, c.kind) << c.source;
        if (c.kind == Kind::IntegerLiteral)
            EXPECT_EQ(e->value.intValue, c.i) << c.source;
        else
            EXPECT_DOUBLE_EQ(e->value.doubleValue, c.d) << c.source;
    }
    auto truth = parsed(QStringLiteral("var x = true;"));
    const Node* b = initializerOf(*truth);
    ASSERT_EQ(b->kind, Kind::BooleanLiteral);
    EXPECT_TRUE(b->value.boolValue);
    // 1.toString() is a call on an integer, not a double
    EXPECT_EQ(expressionShape(QStringLiteral("1.toString()")),
              QStringLiteral("MethodInvocation(1 toString ArgumentList())"));
}

TEST(DartParser, StringInterpolationAndAdjacentStrings) {
    // The source is a raw C++ literal, so \n reaches the parser as a backslash and an n and has to
    // be decoded there. Three strings stand side by side: one with interpolations, a plain one,
    // and one that holds $this.
    auto unit = parsed(QStringLiteral(R"(var x = 'a$b${c + 1}\n' "d" '$this';)"));
    ASSERT_EQ(unit->errorCount(), 0u) << errorsOf(*unit).toStdString();
    const Node* e = initializerOf(*unit);
    ASSERT_EQ(e->kind, Kind::AdjacentStrings);
    auto strings = e->children(Role::Element);
    ASSERT_EQ(strings.size(), 3u);
    const Node* interp = strings[0];
    ASSERT_EQ(interp->kind, Kind::StringInterpolation);
    QStringList parts;
    for (const Node* part : interp->children(Role::Element)) {
        // Text parts are shown decoded and in quotes; interpolations are shown as written,
        // followed by the shape of their expression in braces.
        if (part->kind == Kind::InterpolationString)
            parts << QStringLiteral("'%1'").arg(part->stringValue());
        else
            parts << QStringLiteral("%1{%2}").arg(part->source(), shape(part->child(Role::Expression)));
    }
    // Text and interpolations alternate, and the list begins and ends with text. So an empty text
    // part stands between $b and ${c + 1}, which touch in the source.
    EXPECT_EQ(parts.join(u' '), QStringLiteral("'a' $b{b} '' ${c + 1}{(+ c 1)} '\n'"));
    EXPECT_EQ(strings[1]->stringValue(), QStringLiteral("d"));
    // Index 1 follows from the same rule: the empty text before $this is element 0.
    const Node* self = strings[2]->children(Role::Element)[1]->child(Role::Expression);
    EXPECT_EQ(self->kind, Kind::ThisExpression);

    // braces and strings nest inside an interpolation
    auto nested = parsed(QStringLiteral(R"(var y = "${{'k': '${1}'}['k']}";)"));
    EXPECT_EQ(nested->errorCount(), 0u) << errorsOf(*nested).toStdString();
    // The inner '${1}' uses the other kind of quote and sits in a map inside the outer braces, so
    // the parser has to match braces and quotes level by level to find where the outer string
    // ends.
    EXPECT_EQ(shape(initializerOf(*nested)),
              QStringLiteral("StringInterpolation(InterpolationString() InterpolationExpression(IndexExpression("
                             "SetOrMapLiteral(MapLiteralEntry('k' StringInterpolation(InterpolationString() "
                             "InterpolationExpression(1) InterpolationString()))) 'k')) InterpolationString())"));
}

TEST(DartParser, OffsetsCountUtf16CodeUnits) {
    // the emoji takes two code units, each CJK character one
    const QString source = QString::fromUtf8("var s = '你好😀'; var t = s;");
    auto unit = parsed(source);
    ASSERT_EQ(unit->errorCount(), 0u);
    auto decls = unit->root()->children(Role::Declaration);
    ASSERT_EQ(decls.size(), 2u);
    const Node* lit = initializerOf(*unit);
    // var s = takes offsets 0 to 7, so the opening quote is at 8. The two characters are at 9 and
    // 10, the emoji at 11 and 12 and the closing quote at 13, which makes the exclusive end 14.
    // The range includes the quotes; stringValue doesn't.
    EXPECT_EQ(lit->begin, 8u);
    EXPECT_EQ(lit->end, 14u);
    EXPECT_EQ(lit->stringValue(), QString::fromUtf8("你好😀"));
    const Node* second = decls[1]->child(Role::Variables)->child(Role::Variable)->child(Role::Initializer);
    // Counted in UTF-8 bytes this would be 30, as the string's text takes ten bytes instead of
    // four code units.
    EXPECT_EQ(second->begin, 24u);
    EXPECT_EQ(second->source(), QStringLiteral("s"));
    // A declaration's range includes its semicolon.
    EXPECT_EQ(decls[1]->source(), QStringLiteral("var t = s;"));
    auto at = unit->lineColumn(second->begin);
    EXPECT_EQ(at.line, 1);
    // Columns count from 1, so offset 24 on the first line is column 25.
    EXPECT_EQ(at.column, 25);
}

TEST(DartParser, ConstructFamiliesParseWithoutErrors) {
    // A row passes when it parses without errors and its tree holds the named kind somewhere. The
    // other constructs in the same row are covered by the error count alone. Some rows are about
    // how characters group into tokens: in List<List<T>> the >> closes two type argument lists,
    // while operator >> is one operator, and a block comment may hold another one.
    struct Case {
        const char* source;
        Kind expect; // a kind the tree must contain
    } cases[] = {
        {"library a.b; import 'x.dart' as x show A hide B; export 'y.dart'; part 'z.dart';", Kind::ImportDirective},
        {"part of a.b;", Kind::PartOfDirective},
        {"import 'a.dart' if (dart.library.io) 'b.dart' deferred as c;", Kind::Configuration},
        {"@A(1) @b.C.d() class X {}", Kind::Annotation},
        {"abstract base class A<T extends num> extends B<T> with M implements I, J {}", Kind::WithClause},
        {"sealed class S {} final class F {} interface class I {} mixin class MC {}", Kind::ClassDeclaration},
        {"class A = B with C implements D;", Kind::ClassTypeAlias},
        {"base mixin M<T> on A, B implements C { void m() {} }", Kind::MixinOnClause},
        {"class A { A(this.x, {required super.y, int z = 1}) : x = 1, assert(true), super(z); final int x; }",
         Kind::SuperFormalParameter},
        {"class A { A.named() : this(1); const A.c(); factory A.f() = B<int>.g; }",
         Kind::RedirectingConstructorInvocation},
        {"class A { factory A() { return B(); } external A.e(); }", Kind::ConstructorDeclaration},
        {"class A { static late final int a = 1, b; covariant int? c; abstract int d; }", Kind::FieldDeclaration},
        {"class A { int get x => 1; set x(int v) {} bool operator ==(Object o) => true; }", Kind::MethodDeclaration},
        {"class A { int operator [](int i) => 0; void operator []=(int i, int v) {} A operator -() => this; }",
         Kind::MethodDeclaration},
        {"class A { bool operator >(A o) => true; A operator >>(int s) => this; A operator >>>(int s) => this; }",
         Kind::MethodDeclaration},
        {"enum E with M implements I { a, b(1), c.named(2), d<int>(); const E([this.v]); final int? v; }",
         Kind::EnumConstantArguments},
        {"enum E { a, b, }", Kind::EnumConstantDeclaration},
        {"extension X<T> on List<T> { T get first2 => this[0]; }", Kind::ExtensionDeclaration},
        {"extension on int {}", Kind::ExtensionOnClause},
        {"extension type const Id._(int value) implements Object { Id(this.value); }", Kind::ExtensionTypeDeclaration},
        {"typedef F = void Function(int);", Kind::GenericTypeAlias},
        {"typedef G<T extends Object?> = Map<String, T>;", Kind::GenericTypeAlias},
        {"typedef void H(int x);", Kind::FunctionTypeAlias},
        {"int Function(int a, [String b])? f; void Function({required int x}) g = h;", Kind::GenericFunctionType},
        {"(int, {String name})? r; (int a, int b) pair = (1, 2);", Kind::RecordTypeAnnotationNamedField},
        {"external void f(); int get g => 1; set s(v) {}", Kind::FunctionDeclaration},
        {"void f(void g(int x), [int a = 1]) {}", Kind::FunctionTypedFormalParameter},
        {"f() async* { yield 1; yield* g(); } h() sync* {}", Kind::YieldStatement},
        {"f() async { await for (var x in s) {} await g(); }", Kind::AwaitExpression},
        {"f() { try { g(); } on E catch (e, s) { rethrow; } catch (e) {} finally {} }", Kind::CatchClause},
        {"f() { throw 'x'; }", Kind::ThrowExpression},
        {"f() { l: for (;;) { break l; continue l; } }", Kind::LabeledStatement},
        {"f() { do { x--; } while (x > 0); while (true) {} }", Kind::DoStatement},
        {"f() { for (var i = 0, j = 1; i < j; i++, j--) {} }", Kind::ForPartsWithDeclarations},
        {"f() { for (i = 0; i < 1; i++) {} for (;;) {} }", Kind::ForPartsWithExpression},
        {"f() { for (x in y) {} }", Kind::ForEachPartsWithIdentifier},
        {"f() { for (final (a, b) in l) {} }", Kind::ForEachPartsWithPattern},
        {"f() { for (var (a, b) = (1, 2); a < b; a++) {} }", Kind::ForPartsWithPattern},
        {"f() { assert(x, 'm'); ; }", Kind::AssertStatement},
        {"f() { int g(int a) => a; void h() {} k() {} }", Kind::FunctionDeclarationStatement},
        {"f() { var (a, [b, ...c], {'k': d}) = v; }", Kind::PatternVariableDeclarationStatement},
        {"f() { (a, b) = (b, a); }", Kind::PatternAssignment},
        {"f() { if (v case [int a, _] when a > 0) {} else if (x) {} else {} }", Kind::CaseClause},
        {"f() { switch (x) { case 1: case 2 when y: g(); break; l: case 3: default: h(); } }", Kind::SwitchDefault},
        {"f() { switch (x) { case > 1 && < 5 || == 9: case Point(x: 0, :var y): case int? z: case a.b: } }",
         Kind::ObjectPattern},
        {"f() { switch (x) { case (var a, b: final c) as R: case [_, ...]: case {'a': 1}: case const [1]: } }",
         Kind::CastPattern},
        {"f() { switch (x) { case var a?: case final b!: case -1: case null: case 'a': } }", Kind::NullCheckPattern},
        {"f() { late int x; const y = 1; final z = 2; List<int> l = []; var m = <int, int>{}; }",
         Kind::VariableDeclarationStatement},
        {"f() { a.b.c = 1; a?.b = 2; a[0] = 3; a..b = 1; }", Kind::CascadeExpression},
        {"f() { x = [...a, if (b) c, for (var i = 0; i < 2; i++) i]; }", Kind::ForElement},
        {"var s = {?a, ?b: ?c};", Kind::NullAwareElement},
        {"var x = a is! B, y = c as D?;", Kind::IsExpression},
        {"var x = new A(), y = const A.b(), z = A<int>();", Kind::InstanceCreationExpression},
        {"var x = '''a ${b} c''' r\"d\";", Kind::AdjacentStrings},
        {"/* a /* nested */ comment */ /// doc\nvar x = 1;", Kind::TopLevelVariableDeclaration},
        {"#!/usr/bin/env dart\nvoid main() {}", Kind::ScriptTag},
        {"final (a, b) = (1, 2);", Kind::PatternVariableDeclaration},
        {"class A<T> { List<List<T>>? a; Map<String, List<int>> b = {}; }", Kind::TypeArgumentList},
        {"void f<T extends Comparable<T>>(T a) {}", Kind::TypeParameter},
        {"var f = () => 1, g = (int a, {int b = 0}) { return a; };", Kind::DefaultFormalParameter},
        {"class A { void m() native 'x'; }", Kind::NativeFunctionBody},
        {"void f() { print(x is List<int> ? 1 : 2); }", Kind::ConditionalExpression},
    };
    for (const auto& c : cases) {
        auto unit = parsed(QString::fromUtf8(c.source));
        EXPECT_EQ(unit->errorCount(), 0u) << c.source << "\n" << errorsOf(*unit).toStdString();
        EXPECT_TRUE(findKind(unit->root(), c.expect))
            << c.source << " lacks " << dart::kindName(c.expect).data() << "\n"
            << kindsOf(*unit).join(u' ').toStdString();
    }
}

TEST(DartParser, StatementsAreToldFromExpressions) {
    // The rows come in groups that begin alike and are told apart further on: foo(); is a call and
    // foo() {} a local function; (int, int) r = ... declares a variable, while (a, b) = ...
    // assigns to existing ones; const x = 1; declares, and const Foo.named(); creates an object.
    // on is also accepted as a variable name.
    struct Case {
        const char* statement;
        Kind kind;
    } cases[] = {
        {"a.b.c = 1;", Kind::ExpressionStatement},
        {"int x;", Kind::VariableDeclarationStatement},
        {"List<int> x = [];", Kind::VariableDeclarationStatement},
        {"math.Point<int> p = q;", Kind::VariableDeclarationStatement},
        {"Function f;", Kind::VariableDeclarationStatement},
        {"void Function() f;", Kind::VariableDeclarationStatement},
        {"(int, int) r = (1, 2);", Kind::VariableDeclarationStatement},
        {"final (int, int) r = x;", Kind::VariableDeclarationStatement},
        {"final (a, b) = r;", Kind::PatternVariableDeclarationStatement},
        {"(a, b) = (b, a);", Kind::ExpressionStatement},
        {"a < b;", Kind::ExpressionStatement},
        {"a.b<c>(d);", Kind::ExpressionStatement},
        {"foo();", Kind::ExpressionStatement},
        {"foo() {}", Kind::FunctionDeclarationStatement},
        {"T id<T>(T x) => x;", Kind::FunctionDeclarationStatement},
        {"await foo;", Kind::ExpressionStatement},
        {"yield x;", Kind::YieldStatement},
        {"l: x++;", Kind::LabeledStatement},
        {"const [1];", Kind::ExpressionStatement},
        {"const Utf8Encoder().bind(x).listen(f);", Kind::ExpressionStatement},
        {"const Duration(seconds: 1).inMilliseconds;", Kind::ExpressionStatement},
        {"const prefix.Point<int>(1, 2).x;", Kind::ExpressionStatement},
        {"const Foo.named();", Kind::ExpressionStatement},
        {"const x = 1;", Kind::VariableDeclarationStatement},
        {"const int x = 1;", Kind::VariableDeclarationStatement},
        {"const List<int> l = [];", Kind::VariableDeclarationStatement},
        {"const a = 1, b = 2;", Kind::VariableDeclarationStatement},
        {"x is int ? a : b;", Kind::ExpressionStatement},
        {"a ? b : c;", Kind::ExpressionStatement},
        {"int.parse(s);", Kind::ExpressionStatement},
        {"var on = 1;", Kind::VariableDeclarationStatement},
    };
    for (const auto& c : cases) {
        // The body is async*, so that await and yield are read as keywords in the rows that use
        // them.
        auto unit = parsed(QStringLiteral("f() async* { %1 }").arg(QString::fromUtf8(c.statement)));
        EXPECT_EQ(unit->errorCount(), 0u) << c.statement << "\n" << errorsOf(*unit).toStdString();
        // The first Block met is the body of f, even for foo() {}, whose own block lies deeper.
        const Node* block = findKind(unit->root(), Kind::Block);
        ASSERT_TRUE(block) << c.statement;
        const Node* first = block->child(Role::Statement);
        ASSERT_TRUE(first) << c.statement;
        // Comparing names instead of enum values makes a failure readable.
        EXPECT_EQ(first->kindName(), dart::kindName(c.kind)) << c.statement;
    }
}

TEST(DartParser, TreeRolesTheEvaluatorReads) {
    auto unit = parsed(QStringLiteral("int add(int a, [int b = 2]) => a + b;\n"
                                      "void main() { for (var i = 0; i < 3; i++) { if (i == 1) continue; } }"));
    ASSERT_EQ(unit->errorCount(), 0u) << errorsOf(*unit).toStdString();
    auto decls = unit->root()->children(Role::Declaration);
    const Node* add = decls[0];
    EXPECT_EQ(add->kind, Kind::FunctionDeclaration);
    EXPECT_EQ(add->child(Role::Name)->name(), QStringLiteral("add"));
    // A function declaration holds its name, while parameters and body sit one level down in a
    // FunctionExpression.
    const Node* fn = add->child(Role::Function);
    ASSERT_EQ(fn->kind, Kind::FunctionExpression);
    auto params = fn->child(Role::Parameters)->children(Role::Parameter);
    ASSERT_EQ(params.size(), 2u);
    // A parameter with a default is a wrapper: the flag for the square brackets and the default
    // value are on the wrapper, and the name is on the plain parameter inside it. Code that wants
    // the name has to go down one more level.
    EXPECT_EQ(params[1]->kind, Kind::DefaultFormalParameter);
    EXPECT_TRUE(params[1]->has(dart::OptionalPositional));
    EXPECT_EQ(shape(params[1]->child(Role::DefaultValue)), QStringLiteral("2"));
    EXPECT_EQ(params[1]->child(Role::Parameter)->child(Role::Name)->name(), QStringLiteral("b"));
    const Node* body = fn->child(Role::Body);
    EXPECT_EQ(body->kind, Kind::ExpressionFunctionBody);
    EXPECT_EQ(body->child(Role::Expression)->op, dart::Tok::Plus);

    const Node* loop = findKind(decls[1], Kind::ForStatement);
    // The header of a for loop is a node of its own, so the condition and updaters are read from
    // parts and the body from the loop.
    const Node* parts = loop->child(Role::ForLoopParts);
    ASSERT_EQ(parts->kind, Kind::ForPartsWithDeclarations);
    EXPECT_EQ(parts->child(Role::Variables)->keyword, dart::Kw::Var);
    EXPECT_EQ(shape(parts->child(Role::Condition)), QStringLiteral("(< i 3)"));
    EXPECT_EQ(parts->children(Role::Updater).size(), 1u);
    EXPECT_EQ(loop->child(Role::Body)->kind, Kind::Block);
    const Node* cont = findKind(loop, Kind::ContinueStatement);
    EXPECT_EQ(cont->parent->kind, Kind::IfStatement);
    // The continue stands without braces, so it is the then-statement itself, with no Block in
    // between. The check compares pointers, not just kinds.
    EXPECT_EQ(cont->parent->child(Role::ThenStatement), cont);

    // a for without a condition has an absent condition, not a made-up node
    auto forever = parsed(QStringLiteral("f() { for (;;) {} }"));
    const Node* p2 = findKind(forever->root(), Kind::ForPartsWithExpression);
    EXPECT_EQ(p2->child(Role::Condition), nullptr);
    EXPECT_EQ(p2->child(Role::Initializer), nullptr);
}

TEST(DartParser, BrokenInputKeepsTheDeclarationsAround) {
    // The damage sits in or between declarations. Some rows lack a closing bracket, so the start
    // of the next declaration has to end the broken one, as with class B after the open body of f.
    // An unterminated string ends at its line, which leaves void g() on the next line readable.
    struct Case {
        const char* source;
        const char* survivors; // names of the top-level declarations that must parse
    } cases[] = {
        {"var a = 1; var b = ; var c = 3;", "a b c"},
        {"void f() { if ( } void g() {}", "f g"},
        {"int a = 1\nint b = 2;", "a b"},
        {"class A { void m( { } } class B {}", "A B"},
        {"void f() { g(1, 2; } void h() {}", "f h"},
        {"void f() { var s = 'unterminated; }\nvoid g() {}", "f g"},
        {"@ class A {} var b;", "A b"},
        {"var a = [1, 2; var b = 2;", "a b"},
        {"%%% void f() {} ))) void g() {}", "f g"},
        {"void f() {\n  x = ;\n}\nclass C { int x = ; int y = 1; }", "f C"},
        {"void f() { switch (x) { case : break; } } var z;", "f z"},
        {"void f() { var x = (1 + ; } enum E { a, b }", "f E"},
        {"void f() {\nclass B {}", "f B"},
        {"typedef = ; var ok = 1;", "ok"},
        {"var x = 'abc\nvar y;", "x y"},
    };
    for (const auto& c : cases) {
        auto unit = parsed(QString::fromUtf8(c.source));
        // At least one error is required, so a row can't pass because its source turned out to be
        // valid. Which error it is isn't checked here.
        EXPECT_GT(unit->errorCount(), 0u) << c.source;
        QStringList names;
        for (const Node* d : unit->root()->children(Role::Declaration)) {
            const Node* name = d->child(Role::Name);
            // A variable declaration has no name of its own; the name is found on the first
            // variable in its list.
            if (!name && d->child(Role::Variables))
                name = d->child(Role::Variables)->child(Role::Variable)->child(Role::Name);
            if (name) names << name->source().toString();
        }
        // Survivors must be among the names found. Further names are allowed, as what a parser
        // makes of the broken part isn't fixed here.
        for (const QString& want : QString::fromUtf8(c.survivors).split(u' '))
            EXPECT_TRUE(names.contains(want))
                << c.source << ": lost " << want.toStdString() << ", kept " << names.join(u' ').toStdString();
    }
}

TEST(DartParser, ErrorsCarryPositionsAndMessages) {
    auto unit = parsed(QStringLiteral("void f() {\n  g(1\n}\n"));
    ASSERT_GT(unit->errorCount(), 0u);
    // The error is placed at the token met where the parenthesis was due, the brace at the start
    // of the third line, and not right after the 1 on the line before.
    auto at = unit->lineColumn(unit->errors().front().offset);
    EXPECT_EQ(at.line, 3);
    EXPECT_EQ(at.column, 1);
    EXPECT_EQ(unit->errors().front().message, QStringLiteral("Expected to find ')'."));

    // Three faults in one source, each of which must be reported: an open string, an \x escape
    // with one hex digit instead of two, and an open comment. The string and the comment are
    // reported where they begin: the quote after the eight characters of var a = is at column 9.
    auto strings = parsed(QStringLiteral("var a = 'abc\nvar b = \"\\x4\";\n/* open"));
    EXPECT_TRUE(errorsOf(*strings).contains(QStringLiteral("1:9 Unterminated string literal.")))
        << errorsOf(*strings).toStdString();
    EXPECT_TRUE(errorsOf(*strings).contains(QStringLiteral("\\x"))) << errorsOf(*strings).toStdString();
    EXPECT_TRUE(errorsOf(*strings).contains(QStringLiteral("3:1 Unterminated multi-line comment.")))
        << errorsOf(*strings).toStdString();
}

TEST(DartParser, NestingDepthIsBounded) {
    // within the bound: parses cleanly
    QString ok = QStringLiteral("var x = ") + QString(100, u'(') + u'1' + QString(100, u')') + u';';
    // 100 pairs are within the default bound; the 50,000 used below are not.
    EXPECT_EQ(parsed(ok)->errorCount(), 0u);

    // Each source opens one construct 50,000 times, among them parentheses, blocks, minus signs,
    // type arguments and interpolations. A recursive parser without a bound would run out of stack
    // on these, so getting a unit back at all is part of the check.
    struct Case {
        QString source;
    } cases[] = {
        {QStringLiteral("var x = ") + QString(50000, u'(') + QStringLiteral("; var y = 1;")},
        {QStringLiteral("var x = ") + QString(50000, u'[') + QStringLiteral(";")},
        {QStringLiteral("void f() ") + QString(50000, u'{')},
        {QStringLiteral("var x = ") + QString(50000, u'-') + u'1'},
        {QStringLiteral("List") + QString(50000, u'<') + QStringLiteral("int x;")},
        {QStringLiteral("var s = ") + QStringLiteral("'${").repeated(50000)},
        {QStringLiteral("f() { switch (x) { case ") + QString(50000, u'[') + QStringLiteral(": } }")},
        {QStringLiteral("var x = ") + QStringLiteral("a ? ").repeated(50000) + u'b'},
    };
    for (const auto& c : cases) {
        auto unit = dart::parse(c.source, {});
        EXPECT_GT(unit->errorCount(), 0u);
        // Either message will do: the sources are also incomplete, so a construct may be reported
        // for what it lacks.
        EXPECT_TRUE(errorsOf(*unit).contains(QStringLiteral("Nesting too deep.")) ||
                    errorsOf(*unit).contains(QStringLiteral("Expected")))
            << c.source.left(40).toStdString();
    }
    auto deep = dart::parse(QStringLiteral("var x = ") + QString(50000, u'(') + QStringLiteral("; var y = 1;"));
    EXPECT_TRUE(errorsOf(*deep).contains(QStringLiteral("Nesting too deep.")));
    // The semicolon after the parentheses still ends x, so y is a declaration of its own and the
    // count is 2.
    EXPECT_EQ(deep->root()->children(Role::Declaration).size(), 2u);
    // the place is kept, inside the declaration that holds it
    ASSERT_FALSE(deep->tooDeep().empty());
    const Node* first = deep->root()->child(Role::Declaration);
    // The query takes the range of a declaration, which lets a caller ask whether that declaration
    // lost a part to the bound.
    EXPECT_TRUE(deep->tooDeepIn(first->begin, first->end));

    // the deep part is left out whole, so what follows it in the same construct is read as it stands
    auto skipped = parsed(QStringLiteral("f() { g(") + QString(50000, u'(') + u'1' + QString(50000, u')') +
                          QStringLiteral(", 2); h(); }\nvar z = 3;"));
    const Node* f = skipped->root()->child(Role::Declaration);
    ASSERT_TRUE(f);
    // The skipped part has to end at its own last closing parenthesis, so that the second
    // argument, h() and the closing brace are read as the rest of f.
    EXPECT_TRUE(f->source().endsWith(QStringLiteral("h(); }")));
    EXPECT_EQ(skipped->root()->children(Role::Declaration).size(), 2u);
    ASSERT_FALSE(skipped->tooDeep().empty());
    for (const dart::TooDeep& at : skipped->tooDeep()) {
        // The range is half open, so a place recorded in z would fail.
        EXPECT_TRUE(at.offset >= f->begin && at.offset < f->end) << at.offset;
        // The recorded depth is the default bound, as parsed() passes no options.
        EXPECT_EQ(at.depth, dart::kMaxNesting);
    }

    dart::ParseOptions shallow;
    // The bound can be set per parse. 30 pairs would pass with the default, which took 100 above,
    // but not with a limit of 20.
    shallow.maxDepth = 20;
    EXPECT_GT(dart::parse(QStringLiteral("var x = ") + QString(30, u'(') + u'1' + QString(30, u')') + u';', shallow)
                  ->errorCount(),
              0u);
}

TEST(DartParser, HostileInputEndsWithErrors) {
    // The seed is fixed and the numbers are cut down with %, whose result doesn't depend on the
    // standard library as a distribution's may. The same 300 sources come up on each run, so a
    // failure can be repeated.
    std::mt19937 rng(12345);
    // Mostly openers without their closers, quote marks, comment marks and half operators, since
    // these switch the state of the tokeniser or leave a construct open.
    const char* pieces[] = {
        "(",   ")",     "{",     "}",    "[",        "]",      "<",         ">",    "'",  "\"",  "'''",      "${", "$",
        "r'",  "/*",    "*/",    "//",   "\n",       ";",      ",",         ".",    "..", "?",   "?.",       ":",  "=",
        "=>",  "class", "var",   "if",   "for",      "switch", "case",      "x",    "1",  "1.5", "\\",       "@",  "#",
        "...", "async", "await", "void", "Function", "enum",   "extension", "type", "on", "get", "operator", "+",  "!"};
    constexpr int kPieces = sizeof(pieces) / sizeof(pieces[0]);
    for (int round = 0; round < 300; ++round) {
        QString source;
        // 0 to 199 pieces, so empty source is possible too.
        int length = static_cast<int>(rng() % 200);
        for (int i = 0; i < length; ++i) {
            // About one piece in eight is a random UTF-16 unit below 0x3000, which takes in
            // control characters but no surrogates.
            if (rng() % 8 == 0)
                source += QChar(char16_t(rng() % 0x3000));
            else
                source += QString::fromLatin1(pieces[rng() % kPieces]);
            // A space follows about one piece in three, so neighbours often run together into
            // other tokens: = and > make an arrow, and . and .. make three dots.
            if (rng() % 3 == 0) source += u' ';
        }
        // The loop doesn't ask for errors, since a random source may happen to be valid. What must
        // hold is that parse returns and that the tree keeps the rules of checkTree.
        auto unit = dart::parse(source);
        checkTree(unit->root(), unit->source());
        // Stops the test at the first bad tree and prints the source that gave it.
        ASSERT_FALSE(HasFatalFailure()) << source.toStdString();
    }
    // a long line and a long unterminated string
    auto wide = parsed(QStringLiteral("var x = ") + QStringLiteral("a + ").repeated(100000) + u'1');
    // a chain of operators is read whole, however long: it nests no deeper to parse
    EXPECT_FALSE(errorsOf(*wide).contains(QStringLiteral("Nesting too deep.")))
        << errorsOf(*wide).left(200).toStdString();
    // The additions nest to the left, so the tree is about 100,000 levels deep, yet no place in it
    // counts as too deep: the bound is on nesting while parsing, not on the height of the tree.
    EXPECT_TRUE(wide->tooDeep().empty());
    auto open = parsed(QStringLiteral("'") + QString(1000000, u'a'));
    EXPECT_GT(open->errorCount(), 0u);
}

TEST(DartParser, TreeOutlivesTheCaller) {
    // Nodes don't keep their unit alive. fn stays valid after the inner block because keep still
    // shares the unit.
    const Node* fn = nullptr;
    std::shared_ptr<const dart::Unit> keep;
    {
        auto unit = dart::parse(QStringLiteral("void f() { g(); }"));
        keep = unit;
        fn = unit->root()->child(Role::Declaration);
    }
    ASSERT_TRUE(fn);
    // The source string was a temporary that is gone by now, so the unit must hold the text that
    // source() reads from.
    EXPECT_EQ(fn->source(), QStringLiteral("void f() { g(); }"));
    EXPECT_EQ(fn->kindName(), QLatin1StringView("FunctionDeclaration"));
}
