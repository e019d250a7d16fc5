#pragma once

// The recursive-descent parser of the Dart-syntax scripts, inside the parser's own sources: its tokens, nodes and
// recovery are here; what it reads is in ParserDeclarations.cpp, ParserTypes.cpp, ParserStatements.cpp,
// ParserExpressions.cpp and ParserPatterns.cpp.
#include "script/parser/Ast.h"
#include "script/parser/Lexer.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <utility>

namespace dart {

inline constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

template <typename E, std::size_t N> struct EnumSet {
    constexpr EnumSet(std::initializer_list<E> members) {
        for (E e : members)
            bits[static_cast<std::size_t>(e)] = true;
    }
    constexpr bool operator()(E e) const { return bits[static_cast<std::size_t>(e)]; }
    std::array<bool, N> bits{};
};

#define DART_COUNT(name, text) +1
inline constexpr std::size_t kTokCount = 0 DART_TOKENS(DART_COUNT);
inline constexpr std::size_t kKwCount = 0 DART_KEYWORDS(DART_COUNT);
#undef DART_COUNT

inline constexpr EnumSet<Kw, kKwCount> isReserved{
    Kw::Assert, Kw::Break, Kw::Case,    Kw::Catch,   Kw::Class,  Kw::Const,   Kw::Continue, Kw::Default, Kw::Do,
    Kw::Else,   Kw::Enum,  Kw::Extends, Kw::False,   Kw::Final,  Kw::Finally, Kw::For,      Kw::If,      Kw::In,
    Kw::Is,     Kw::New,   Kw::Null,    Kw::Rethrow, Kw::Return, Kw::Super,   Kw::Switch,   Kw::This,    Kw::Throw,
    Kw::True,   Kw::Try,   Kw::Var,     Kw::Void,    Kw::While,  Kw::With};

inline constexpr EnumSet<Tok, kTokCount> isAssignment{
    Tok::Eq,       Tok::PlusEq,  Tok::MinusEq,  Tok::StarEq, Tok::SlashEq, Tok::TildeSlashEq, Tok::PercentEq,
    Tok::LtLtEq,   Tok::GtGtEq,  Tok::GtGtGtEq, Tok::AmpEq,  Tok::BarEq,   Tok::CaretEq,      Tok::QuestionQuestionEq,
    Tok::AmpAmpEq, Tok::BarBarEq};

inline constexpr EnumSet<Tok, kTokCount> isUserOperator{
    Tok::EqEq,       Tok::Lt,      Tok::LtEq, Tok::Gt,  Tok::GtEq,  Tok::Plus,  Tok::Minus, Tok::Star, Tok::Slash,
    Tok::TildeSlash, Tok::Percent, Tok::Amp,  Tok::Bar, Tok::Caret, Tok::Tilde, Tok::LtLt,  Tok::GtGt, Tok::GtGtGt};

// Binary operators from the loosest binding to the tightest; a level's binding power is its place from 1.
inline constexpr auto kPrecedence = [] {
    const std::initializer_list<Tok> levels[] = {
        {Tok::QuestionQuestion},
        {Tok::BarBar},
        {Tok::AmpAmp},
        {Tok::EqEq, Tok::BangEq},
        {Tok::Lt, Tok::LtEq, Tok::Gt, Tok::GtEq},
        {Tok::Bar},
        {Tok::Caret},
        {Tok::Amp},
        {Tok::LtLt, Tok::GtGt, Tok::GtGtGt},
        {Tok::Plus, Tok::Minus},
        {Tok::Star, Tok::Slash, Tok::TildeSlash, Tok::Percent},
    };
    std::array<std::uint8_t, kTokCount> power{};
    std::uint8_t level = 0;
    for (const auto& ops : levels) {
        ++level;
        for (Tok t : ops)
            power[static_cast<std::size_t>(t)] = level;
    }
    return power;
}();

// Binding power of binary operators; 0 for anything else.
inline int precedence(Tok t) {
    return kPrecedence[static_cast<std::size_t>(t)];
}

inline constexpr int kRelational = 5;
inline constexpr int kBitOr = 6;
static_assert(kPrecedence[static_cast<std::size_t>(Tok::Lt)] == kRelational);
static_assert(kPrecedence[static_cast<std::size_t>(Tok::Bar)] == kBitOr);

enum class PatternContext { Matching, Declaration, Assignment };

class Parser {
public:
    Parser(Unit& unit, int maxDepth)
        : unit_(unit)
        , source_(reinterpret_cast<const char16_t*>(unit.source().utf16()))
        , maxDepth_(maxDepth) {
        tokens_ = Lexer(unit, maxDepth).run();
        scratch_.reserve(256);
    }

    const Node* compilationUnit();

private:
    struct Mark {
        std::size_t slot;
        std::uint32_t begin;
    };

    // A left-nested chain (a + b + c, a.b.c) deepens the tree by one node per link.
    struct Chain {
        explicit Chain(Parser& p)
            : parser_(p) {}
        ~Chain() { parser_.depth_ -= added_; }
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;
        bool grow() {
            ++added_;
            if (++parser_.depth_ <= parser_.maxDepth_ && parser_.stackLeft()) return true;
            parser_.tooDeep();
            return false;
        }
        Parser& parser_;
        int added_ = 0;
    };

    struct Deeper {
        explicit Deeper(Parser& p)
            : parser_(p)
            , ok(++p.depth_ <= p.maxDepth_ && p.stackLeft()) {
            if (!ok) p.tooDeep();
        }
        ~Deeper() { --parser_.depth_; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
        Parser& parser_;
        const bool ok;
    };

    // A thread whose stack is smaller than the bound needs ends the nesting earlier, as the bound does.
    bool stackLeft() const { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) >= stackFloor_; }

    // ---- tokens

    const Token& tok(std::size_t k = 0) const { return tokens_[std::min(pos_ + k, tokens_.size() - 1)]; }
    Tok kind(std::size_t k = 0) const { return tok(k).kind; }
    bool is(Tok k) const { return kind() == k; }
    bool isKw(Kw w, std::size_t k = 0) const { return tok(k).kind == Tok::Identifier && tok(k).kw == w; }
    bool isWord(std::size_t k = 0) const { return kind(k) == Tok::Identifier; }
    bool isIdent(std::size_t k = 0) const { return isWord(k) && !isReserved(tok(k).kw); }
    bool isIdentAt(std::size_t i) const {
        return i < tokens_.size() && tokens_[i].kind == Tok::Identifier && !isReserved(tokens_[i].kw);
    }
    Tok kindAt(std::size_t i) const { return i < tokens_.size() ? tokens_[i].kind : Tok::Eof; }
    bool adjacent(std::size_t k) const { return tok(k).begin == tok(k - 1).end; }
    QStringView text(const Token& t) const {
        return QStringView(reinterpret_cast<const QChar*>(source_) + t.begin, t.end - t.begin);
    }

    void next() {
        if (pos_ + 1 < tokens_.size()) {
            lastEnd_ = tokens_[pos_].end;
            ++pos_;
        }
    }
    void jumpPast(std::size_t i) {
        lastEnd_ = tokens_[i].end;
        pos_ = std::min(i + 1, tokens_.size() - 1);
    }
    bool eat(Tok k) {
        if (!is(k)) return false;
        next();
        return true;
    }
    bool eatKw(Kw w) {
        if (!isKw(w)) return false;
        next();
        return true;
    }
    bool expect(Tok k) {
        if (eat(k)) return true;
        errorAt(tok().begin, QStringLiteral("Expected to find '%1'.").arg(tokenText(k)));
        return false;
    }
    // Closes the bracket opened at token `open`; on junk, skips to its partner when it has one.
    void close(std::size_t open, Tok k) {
        if (eat(k)) return;
        errorAt(tok().begin, QStringLiteral("Expected to find '%1'.").arg(tokenText(k)));
        std::size_t m = tokens_[open].match;
        if (m > pos_ && tokens_[m].kind == k) jumpPast(m);
    }
    void expectSemicolon() { expect(Tok::Semicolon); }

    // A run of > tokens read as one operator: > >= >> >>= >>> >>>=.
    Tok gtOperator(std::size_t* count) const {
        *count = 1;
        if (!is(Tok::Gt)) return kind();
        bool g2 = kind(1) == Tok::Gt && adjacent(1);
        bool g3 = g2 && kind(2) == Tok::Gt && adjacent(2);
        std::size_t n = g3 ? 3 : g2 ? 2 : 1;
        bool eq = kind(n) == Tok::Eq && adjacent(n);
        *count = n + (eq ? 1 : 0);
        if (g3) return eq ? Tok::GtGtGtEq : Tok::GtGtGt;
        if (g2) return eq ? Tok::GtGtEq : Tok::GtGt;
        return eq ? Tok::GtEq : Tok::Gt;
    }

    void error(const char* message) { errorAt(tok().begin, QString::fromLatin1(message)); }
    void errorAt(std::uint32_t offset, QString message) {
        if (offset == lastErrorOffset_ && unit_.errorCount() > 0) return;
        lastErrorOffset_ = offset;
        unit_.addError(offset, std::move(message));
    }

    // What lies deeper is left out whole, brackets and all, up to the end of the construct that reached the bound,
    // so that the constructs around it still close where they should.
    void tooDeep() {
        unit_.markTooDeep(tok().begin, depth_ - 1);
        error("Nesting too deep.");
        while (!is(Tok::Eof) && !is(Tok::Semicolon) && !is(Tok::Comma) && !is(Tok::RParen) && !is(Tok::RBracket) &&
               !is(Tok::RBrace) && !is(Tok::InterpClose)) {
            const std::size_t partner = tok().match;
            const bool opens = is(Tok::LParen) || is(Tok::LBracket) || is(Tok::LBrace) || is(Tok::InterpOpen);
            if (opens && partner > pos_)
                jumpPast(partner);
            else
                next();
        }
    }

    // ---- nodes

    Mark mark() const { return {scratch_.size(), tok().begin}; }
    Mark markAt(const Node* n) const { return {scratch_.size(), n ? n->begin : tok().begin}; }
    void add(Role role, const Node* n) {
        if (n) scratch_.push_back({role, n});
    }
    Node* finish(Mark m, Kind k) {
        Node* n = unit_.newNode(k);
        n->begin = m.begin;
        n->end = std::max(lastEnd_, m.begin);
        std::size_t count = scratch_.size() - m.slot;
        if (count) {
            Slot* childSlots = unit_.newSlots(count);
            for (std::size_t i = 0; i < count; ++i) {
                childSlots[i] = scratch_[m.slot + i];
                const_cast<Node*>(childSlots[i].node)->parent = n;
                // an empty child sits at the next token, which may lie past what was read
                n->end = std::max(n->end, childSlots[i].node->end);
            }
            n->childSlots = childSlots;
            n->childCount = static_cast<std::uint32_t>(count);
            scratch_.resize(m.slot);
        }
        return n;
    }
    Node* leaf(Kind k) {
        Mark m = mark();
        next();
        return finish(m, k);
    }
    Node* identifier() { return leaf(Kind::SimpleIdentifier); }
    // An identifier where one is required; absent (null) when the source lacks it.
    Node* expectIdentifier() {
        if (isIdent()) return identifier();
        error("Expected an identifier.");
        return nullptr;
    }
    // Names after '.', where keywords such as new are allowed.
    Node* memberName() {
        if (isWord()) return identifier();
        error("Expected an identifier.");
        return nullptr;
    }

    // ---- recovery

    // A word that only opens a declaration of a library, where a statement cannot continue.
    bool startsOnlyDeclaration() const {
        if (!isWord()) return false;
        switch (tok().kw) {
        case Kw::Class:
        case Kw::Enum:
            return true;
        case Kw::Typedef:
        case Kw::Mixin:
            return isIdent(1);
        case Kw::Import:
        case Kw::Export:
            return kind(1) == Tok::String;
        default:
            return false;
        }
    }

    // Inside a body that never closes, a declaration at the start of a line most likely ends it.
    bool atLineStart() const {
        std::uint32_t b = tok().begin;
        return (b == 0 || source_[b - 1] == u'\n') && isWord();
    }

    // ---- literals

    QString decode(const Token& t, bool firstPart, bool lastPart);
    std::pair<std::uint32_t, std::uint32_t> stringContent(const Token& t, bool firstPart, bool lastPart) const;
    std::uint32_t hexEscape(std::uint32_t i, std::uint32_t e, QString& out);
    std::uint32_t unicodeEscape(std::uint32_t i, std::uint32_t e, QString& out);

    std::string digitsOf(const Token& t, std::uint32_t skip) const;

    Node* integerLiteral();

    Node* doubleLiteral();
    bool atString() const;
    Node* stringPart(bool first, bool last);
    Node* singleString();
    Node* stringLiteral();
    Node* symbolLiteral();

    // ---- types

    // Index after a type starting at token i, or kNone when none starts there.
    std::size_t skipType(std::size_t i, int depth = 0) const;
    std::size_t skipTypeArguments(std::size_t i, int depth) const;
    Node* typeArguments();
    Node* typeParameters();
    Node* nullable(Node* n);
    Node* functionTypeSuffix(Node* returnType);
    Node* recordType();
    Node* namedType();
    Node* type();

    // ---- metadata and parameters

    void metadata();
    Node* formalParameters(bool inFunctionType);
    Node* formalParameter(std::uint32_t group, bool inFunctionType);
    Node* argumentList();
    Node* label();

    // ---- function bodies

    bool atFunctionBody(std::size_t i) const;
    // inExpression: an arrow body that ends where its expression ends, without a ';'.
    Node* functionBody(bool inExpression, bool allowEmpty);

    // ---- top level

    void topLevel();
    void libraryDirective(Mark m);
    Node* dottedName();
    void importOrExport(Mark m);
    void partDirective(Mark m);
    void typeList(Role role);
    Node* clause(Kind k, Role role);
    void classHeaderClauses();
    void classDeclaration(Mark m, std::uint32_t flags);
    void mixinDeclaration(Mark m, std::uint32_t flags);
    void extensionDeclaration(Mark m);
    void extensionType(Mark m);
    void enumDeclaration(Mark m);
    void typedefDeclaration(Mark m);
    void classBody(QStringView className);
    void members(QStringView className, bool unclosed = false);
    // A function, getter, setter, operator, constructor or variable of a library or class body.
    void member(Mark m, QStringView className, bool inClass);
    // The modifiers before a member, read; the flags they set, and in `keyword` the last of final, const and var.
    std::uint32_t memberModifiers(bool inClass, Kw* keyword);
    bool atConstructorName(QStringView className) const;
    void topLevelPatternVariables(std::uint32_t start, Kw keyword);
    Node* memberReturnType();
    Kw accessorWord();
    void operatorMethod(Mark m, std::uint32_t flags, Node* returnType);
    bool atAccessorOrOperator() const;
    // `start`: where the declaration begins after its metadata
    void variables(Mark m, std::uint32_t start, std::uint32_t flags, Kw keyword, Node* t, Node* firstName,
                   bool inClass);
    // A list of variables whose keyword and type are already read; `firstName` is the first variable's name.
    Node* variableList(std::uint32_t begin, std::uint32_t flags, Kw keyword, Node* t, Node* firstName);
    void topLevelFunction(Mark m, std::uint32_t flags, Node* returnType, Node* name, Kw accessor);
    // Type parameters, parameters and body of a function whose name was read.
    Node* functionExpressionAfterName(bool inExpression, bool allowEmpty);
    void method(Mark m, std::uint32_t flags, Node* returnType, Node* name, Kw accessor, Tok op);
    void constructor(Mark m, std::uint32_t flags);
    Node* initializer();
    // The position of a header's '(' once past it; kNone, reported, when there is none.
    std::size_t openParen();
    void assertParts();

    // ---- statements

    Node* block();
    // Statements up to (not including) `end`, a case or default of a switch, or a declaration of a library.
    void statements(Tok end, bool unclosed = false);
    bool atSwitchLabel() const;
    Node* statement();
    Node* whileStatement(Mark m);
    Node* doStatement(Mark m);
    Node* returnStatement(Mark m);
    Node* breakOrContinue(Mark m);
    bool atYieldStatement() const;
    Node* yieldStatement(Mark m);
    Node* labeledStatement(Mark m);
    // A type and a name that open a local variable or function.
    bool atLocalDeclaration() const;
    bool startsTypedName() const;
    Node* localFunctionOrVariable(Mark m);
    // After var or final: a pattern rather than a name.
    bool atPatternDeclaration() const;
    Node* patternVariableDeclaration(std::uint32_t begin, Kw keyword);
    // At const: whether a variable follows, named alone or after its type. `const T(...)` and `const T.named(...)`
    // make a constant value and open an expression statement.
    bool constDeclares() const;
    Node* localDeclaration(Mark m);
    Node* expressionStatement(Mark m);
    // ( expression ) of while and do
    void condition();
    Node* guardedPattern();
    // ( expression [case pattern] ) of if statements and elements
    void ifHeader();
    Node* ifStatement(Mark m);
    Node* forStatement(Mark m);
    Node* forElement(Mark m);
    // The parenthesised header of a for loop or element.
    Node* forParts();
    // ; condition ; updaters
    Node* forRest(Mark m, Kind k);
    Node* switchStatement(Mark m);
    Node* tryStatement(Mark m);

    // ---- expressions

    Node* expression(bool cascades = true);
    // An assignment operator, consumed; None, with nothing consumed, when the next tokens are none.
    Tok eatAssignment();
    Node* cascade(Node* target);
    Node* conditional();
    // A chain of operators of one level is a loop, not a nesting: a + b + c is as deep to parse as a + b.
    Node* binary(int minPrec);
    bool startsExpression(std::size_t k) const;
    bool atAwaitOperand() const;
    Node* unary();
    // Type arguments here start a generic call or reference, not a comparison.
    bool atTypeArgumentsInExpression() const;
    // target.name, target?.name, ..name: a property, or a call when arguments follow.
    Node* memberSuffix(Mark m, Node* target, Tok op, Node* name);
    Node* indexSuffix(Mark m, Node* target, Tok op);
    // Each link after the first nests the tree one deeper (a.b.c), so those count; the first is the expression's own
    // level, so that f(g(x)) costs one a call.
    Node* selectors(Node* e);
    // a?[ is an index unless it is the condition of a conditional expression whose branch is a list
    bool nullAwareIndex() const;
    Node* invocation(Mark m, Node* callee, Node* typeArgs);
    // Type[.name](args) after new or const, or Type<T>.name(args); `name` is the type read so far.
    Node* creation(Mark m, Node* name, Kw keyword);
    Node* newOrConst();
    // .name, .name(...) and .new(...): members of the type that the context expects.
    Node* dotShorthand(Mark m);
    Node* primary();
    Node* parenthesized(Mark m);
    Node* listLiteral(Mark m, Node* typeArgs);
    Node* setOrMapLiteral(Mark m, Node* typeArgs);
    void elements(Tok end);
    // An element is as deep as its expression; only an if element, whose parts are elements again, nests by itself.
    Node* element(bool inBraces = true);
    Node* switchExpression(Mark m);

    // ---- patterns

    Node* pattern(PatternContext ctx);
    Node* logicalAndPattern(PatternContext ctx);
    // operand (op operand)*, nested to the left.
    Node* patternChain(PatternContext ctx, Tok op, Kind chain, Node* (Parser::*operand)(PatternContext));
    Node* relationalPattern(PatternContext ctx);
    Node* variablePattern(Mark m, Kw keyword, Node* t, PatternContext ctx);
    bool isGuardWord(std::size_t i) const;
    Node* constantPattern(Mark m, Node* e);
    Node* primaryPattern(PatternContext ctx);
    // ( fields ) of record and object patterns
    Node* recordPattern(Mark m, PatternContext ctx, Node* t, Kind k);
    Node* collectionPattern(Mark m, PatternContext ctx, bool isList);
    // The unit that receives the nodes and errors, its source text and the source's tokens.
    Unit& unit_;
    const char16_t* source_;
    std::vector<Token> tokens_;
    // The index in tokens_ of the token being read.
    std::size_t pos_ = 0;
    std::uint32_t lastEnd_ = 0;
    std::uint32_t lastErrorOffset_ = 0;
    std::vector<Slot> scratch_;
    int depth_ = 0;
    int maxDepth_;
    std::uintptr_t stackFloor_ = stackFloor();
    bool typeInExpression_ = false;
    std::size_t lastSkipped_ = kNone - 1;
};

} // namespace dart
