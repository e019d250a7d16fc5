#include "script/parser/Ast.h"
#include "script/parser/Lexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace dart {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

template <typename E, std::size_t N> struct EnumSet {
    constexpr EnumSet(std::initializer_list<E> members) {
        for (E e : members)
            bits[static_cast<std::size_t>(e)] = true;
    }
    constexpr bool operator()(E e) const { return bits[static_cast<std::size_t>(e)]; }
    std::array<bool, N> bits{};
};

#define DART_COUNT(name, text) +1
constexpr std::size_t kTokCount = 0 DART_TOKENS(DART_COUNT);
constexpr std::size_t kKwCount = 0 DART_KEYWORDS(DART_COUNT);
#undef DART_COUNT

constexpr EnumSet<Kw, kKwCount> isReserved{
    Kw::Assert, Kw::Break, Kw::Case,    Kw::Catch,   Kw::Class,  Kw::Const,   Kw::Continue, Kw::Default, Kw::Do,
    Kw::Else,   Kw::Enum,  Kw::Extends, Kw::False,   Kw::Final,  Kw::Finally, Kw::For,      Kw::If,      Kw::In,
    Kw::Is,     Kw::New,   Kw::Null,    Kw::Rethrow, Kw::Return, Kw::Super,   Kw::Switch,   Kw::This,    Kw::Throw,
    Kw::True,   Kw::Try,   Kw::Var,     Kw::Void,    Kw::While,  Kw::With};

constexpr EnumSet<Tok, kTokCount> isAssignment{
    Tok::Eq,       Tok::PlusEq,  Tok::MinusEq,  Tok::StarEq, Tok::SlashEq, Tok::TildeSlashEq, Tok::PercentEq,
    Tok::LtLtEq,   Tok::GtGtEq,  Tok::GtGtGtEq, Tok::AmpEq,  Tok::BarEq,   Tok::CaretEq,      Tok::QuestionQuestionEq,
    Tok::AmpAmpEq, Tok::BarBarEq};

constexpr EnumSet<Tok, kTokCount> isUserOperator{
    Tok::EqEq,       Tok::Lt,      Tok::LtEq, Tok::Gt,  Tok::GtEq,  Tok::Plus,  Tok::Minus, Tok::Star, Tok::Slash,
    Tok::TildeSlash, Tok::Percent, Tok::Amp,  Tok::Bar, Tok::Caret, Tok::Tilde, Tok::LtLt,  Tok::GtGt, Tok::GtGtGt};

// Binary operators from the loosest binding to the tightest; a level's binding power is its place from 1.
constexpr auto kPrecedence = [] {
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
int precedence(Tok t) {
    return kPrecedence[static_cast<std::size_t>(t)];
}

constexpr int kRelational = 5;
constexpr int kBitOr = 6;
static_assert(kPrecedence[static_cast<std::size_t>(Tok::Lt)] == kRelational);
static_assert(kPrecedence[static_cast<std::size_t>(Tok::Bar)] == kBitOr);

// One-letter escapes and the characters they stand for, place by place.
constexpr std::u16string_view kEscapeLetters = u"nrtbfv";
constexpr std::u16string_view kEscapedChars = u"\n\r\t\b\f\v";

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

enum class PatternContext { Matching, Declaration, Assignment };

} // namespace

class Parser {
public:
    Parser(Unit& unit, int maxDepth)
        : u_(unit)
        , s_(reinterpret_cast<const char16_t*>(unit.source().utf16()))
        , maxDepth_(maxDepth) {
        t_ = Lexer(unit, maxDepth).run();
        scratch_.reserve(256);
    }

    const Node* compilationUnit() {
        Mark m{0, 0};
        if (is(Tok::ScriptTag)) add(Role::Directive, leaf(Kind::ScriptTag));
        while (!is(Tok::Eof)) {
            std::size_t before = p_;
            topLevel();
            if (p_ == before) {
                // one token at a time, reporting a run of junk once
                if (before != lastSkipped_ + 1) error("Expected a declaration.");
                lastSkipped_ = p_;
                next();
            }
        }
        Node* n = finish(m, Kind::CompilationUnit);
        n->end = static_cast<std::uint32_t>(u_.source().size());
        return n;
    }

private:
    struct Mark {
        std::size_t slot;
        std::uint32_t begin;
    };

    // A left-nested chain (a + b + c, a.b.c) deepens the tree by one node per link.
    struct Chain {
        explicit Chain(Parser& p)
            : p_(p) {}
        ~Chain() { p_.depth_ -= added_; }
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;
        bool grow() {
            ++added_;
            if (++p_.depth_ <= p_.maxDepth_ && p_.stackLeft()) return true;
            p_.tooDeep();
            return false;
        }
        Parser& p_;
        int added_ = 0;
    };

    struct Deeper {
        explicit Deeper(Parser& p)
            : p_(p)
            , ok(++p.depth_ <= p.maxDepth_ && p.stackLeft()) {
            if (!ok) p.tooDeep();
        }
        ~Deeper() { --p_.depth_; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
        Parser& p_;
        const bool ok;
    };

    // A thread whose stack is smaller than the bound needs ends the nesting earlier, as the bound does.
    bool stackLeft() const { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) >= stackFloor_; }

    // ---- tokens

    const Token& tok(std::size_t k = 0) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    Tok kind(std::size_t k = 0) const { return tok(k).kind; }
    bool is(Tok k) const { return kind() == k; }
    bool isKw(Kw w, std::size_t k = 0) const { return tok(k).kind == Tok::Identifier && tok(k).kw == w; }
    bool isWord(std::size_t k = 0) const { return kind(k) == Tok::Identifier; }
    bool isIdent(std::size_t k = 0) const { return isWord(k) && !isReserved(tok(k).kw); }
    bool isIdentAt(std::size_t i) const {
        return i < t_.size() && t_[i].kind == Tok::Identifier && !isReserved(t_[i].kw);
    }
    Tok kindAt(std::size_t i) const { return i < t_.size() ? t_[i].kind : Tok::Eof; }
    bool adjacent(std::size_t k) const { return tok(k).begin == tok(k - 1).end; }
    QStringView text(const Token& t) const {
        return QStringView(reinterpret_cast<const QChar*>(s_) + t.begin, t.end - t.begin);
    }

    void next() {
        if (p_ + 1 < t_.size()) {
            lastEnd_ = t_[p_].end;
            ++p_;
        }
    }
    void jumpPast(std::size_t i) {
        lastEnd_ = t_[i].end;
        p_ = std::min(i + 1, t_.size() - 1);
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
        std::size_t m = t_[open].match;
        if (m > p_ && t_[m].kind == k) jumpPast(m);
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
        if (offset == lastErrorOffset_ && u_.errorCount() > 0) return;
        lastErrorOffset_ = offset;
        u_.addError(offset, std::move(message));
    }

    // What lies deeper is left out whole, brackets and all, up to the end of the construct that reached the bound,
    // so that the constructs around it still close where they should.
    void tooDeep() {
        u_.markTooDeep(tok().begin, depth_ - 1);
        error("Nesting too deep.");
        while (!is(Tok::Eof) && !is(Tok::Semicolon) && !is(Tok::Comma) && !is(Tok::RParen) && !is(Tok::RBracket) &&
               !is(Tok::RBrace) && !is(Tok::InterpClose)) {
            const std::size_t partner = tok().match;
            const bool opens = is(Tok::LParen) || is(Tok::LBracket) || is(Tok::LBrace) || is(Tok::InterpOpen);
            if (opens && partner > p_)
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
        Node* n = u_.newNode(k);
        n->begin = m.begin;
        n->end = std::max(lastEnd_, m.begin);
        std::size_t count = scratch_.size() - m.slot;
        if (count) {
            Slot* childSlots = u_.newSlots(count);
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

    bool startsTopLevel() const {
        if (!isWord()) return is(Tok::At);
        switch (tok().kw) {
        case Kw::Class:
        case Kw::Enum:
        case Kw::Typedef:
        case Kw::Mixin:
        case Kw::Extension:
        case Kw::Abstract:
        case Kw::Sealed:
        case Kw::Base:
        case Kw::Interface:
            return isWord(1);
        case Kw::Import:
        case Kw::Export:
        case Kw::Part:
        case Kw::Library:
            return kind(1) == Tok::String || kind(1) == Tok::StringHead || isWord(1) || kind(1) == Tok::Semicolon;
        default:
            return false;
        }
    }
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
        return (b == 0 || s_[b - 1] == u'\n') && isWord();
    }

    // ---- literals

    QString decode(const Token& t, bool firstPart, bool lastPart) {
        const bool raw = t.str & StrRaw;
        const bool triple = t.str & StrTriple;
        std::uint32_t b = t.begin;
        std::uint32_t e = t.end;
        if (firstPart) b += (raw ? 1 : 0) + (triple ? 3 : 1);
        if (lastPart && !(t.str & StrUnterminated)) e -= triple ? 3 : 1;
        if (e < b) e = b;
        if (firstPart && triple) {
            std::uint32_t q = b;
            while (q < e && (s_[q] == u' ' || s_[q] == u'\t'))
                ++q;
            if (q < e && s_[q] == u'\n')
                b = q + 1;
            else if (q + 1 < e && s_[q] == u'\r' && s_[q + 1] == u'\n')
                b = q + 2;
            else if (q < e && s_[q] == u'\r')
                b = q + 1;
        }
        const QChar* base = reinterpret_cast<const QChar*>(s_);
        if (raw || std::char_traits<char16_t>::find(s_ + b, e - b, u'\\') == nullptr) return QString(base + b, e - b);
        QString out;
        out.reserve(e - b);
        for (std::uint32_t i = b; i < e; ++i) {
            char16_t c = s_[i];
            if (c != u'\\' || i + 1 >= e) {
                out.append(QChar(c));
                continue;
            }
            char16_t d = s_[++i];
            if (const auto k = kEscapeLetters.find(d); k != std::u16string_view::npos) {
                out.append(QChar(kEscapedChars[k]));
                continue;
            }
            switch (d) {
            case u'x': {
                int h1 = i + 1 < e ? hexValue(s_[i + 1]) : -1;
                int h2 = i + 2 < e ? hexValue(s_[i + 2]) : -1;
                if (h1 < 0 || h2 < 0) {
                    errorAt(i - 1, QStringLiteral("An escape sequence starting with '\\x' must be followed by 2 "
                                                  "hexadecimal digits."));
                    break;
                }
                out.append(QChar(char16_t(h1 * 16 + h2)));
                i += 2;
                break;
            }
            case u'u': {
                char32_t v = 0;
                bool ok = true;
                if (i + 1 < e && s_[i + 1] == u'{') {
                    std::uint32_t q = i + 2;
                    int digits = 0;
                    while (q < e && hexValue(s_[q]) >= 0 && digits < 7) {
                        v = v * 16 + char32_t(hexValue(s_[q]));
                        ++q;
                        ++digits;
                    }
                    ok = digits >= 1 && digits <= 6 && q < e && s_[q] == u'}' && v <= 0x10FFFF;
                    if (ok) i = q;
                } else {
                    for (int k = 1; k <= 4 && ok; ++k) {
                        int h = i + k < e ? hexValue(s_[i + k]) : -1;
                        ok = h >= 0;
                        v = v * 16 + char32_t(h);
                    }
                    if (ok) i += 4;
                }
                if (!ok) {
                    errorAt(i - 1, QStringLiteral("An escape sequence starting with '\\u' must be followed by 4 "
                                                  "hexadecimal digits or from 1 to 6 digits between '{' and '}'."));
                    break;
                }
                if (v > 0xFFFF) {
                    out.append(QChar(QChar::highSurrogate(v)));
                    out.append(QChar(QChar::lowSurrogate(v)));
                } else {
                    out.append(QChar(char16_t(v)));
                }
                break;
            }
            case u'\r':
                // a backslash before a line break keeps the line break
                out.append(QChar(u'\r'));
                break;
            default:
                out.append(QChar(d));
                break;
            }
        }
        return out;
    }

    std::string digitsOf(const Token& t, std::uint32_t skip) const {
        std::string d;
        d.reserve(t.end - t.begin);
        for (std::uint32_t i = t.begin + skip; i < t.end; ++i)
            if (s_[i] != u'_') d.push_back(static_cast<char>(s_[i]));
        return d;
    }

    Node* integerLiteral() {
        const Token& t = tok();
        bool hex = t.end - t.begin > 2 && s_[t.begin] == u'0' && (s_[t.begin + 1] == u'x' || s_[t.begin + 1] == u'X');
        std::string d = digitsOf(t, hex ? 2 : 0);
        std::uint64_t v = 0;
        auto r = std::from_chars(d.data(), d.data() + d.size(), v, hex ? 16 : 10);
        if (r.ec != std::errc()) v = std::numeric_limits<std::uint64_t>::max();
        Node* n = leaf(Kind::IntegerLiteral);
        // 9223372036854775808 wraps to the smallest integer, which a unary minus keeps
        n->value.intValue = static_cast<std::int64_t>(v);
        return n;
    }

    Node* doubleLiteral() {
        std::string d = digitsOf(tok(), 0);
        double v = 0;
        auto r = std::from_chars(d.data(), d.data() + d.size(), v);
        if (r.ec == std::errc::result_out_of_range)
            v = d.find_first_of("eE") != std::string::npos && d[d.find_first_of("eE") + 1] == '-'
                    ? 0.0
                    : std::numeric_limits<double>::infinity();
        Node* n = leaf(Kind::DoubleLiteral);
        n->value.doubleValue = v;
        return n;
    }

    bool atString() const { return is(Tok::String) || is(Tok::StringHead); }

    Node* stringPart(bool first, bool last) {
        const Token& t = tok();
        Node* n = leaf(first && last ? Kind::SimpleStringLiteral : Kind::InterpolationString);
        n->value.text = u_.keepString(decode(t, first, last));
        if (t.str & StrRaw) n->flags |= Raw;
        if (t.str & StrTriple) n->flags |= Multiline;
        return n;
    }

    Node* singleString() {
        if (is(Tok::String)) return stringPart(true, true);
        Mark m = mark();
        std::uint8_t str = tok().str;
        add(Role::Element, stringPart(true, false));
        while (true) {
            if (is(Tok::InterpIdent)) {
                Mark e = mark();
                const Token& t = tok();
                Node* id = u_.newNode(t.kw == Kw::This ? Kind::ThisExpression : Kind::SimpleIdentifier);
                id->begin = t.begin + 1;
                id->end = t.end;
                next();
                add(Role::Expression, id);
                add(Role::Element, finish(e, Kind::InterpolationExpression));
            } else if (is(Tok::InterpOpen)) {
                Mark e = mark();
                std::size_t open = p_;
                next();
                add(Role::Expression, expression());
                close(open, Tok::InterpClose);
                add(Role::Element, finish(e, Kind::InterpolationExpression));
            } else {
                error("Expected the rest of the string.");
                break;
            }
            if (is(Tok::StringMid)) {
                add(Role::Element, stringPart(false, false));
            } else if (is(Tok::StringTail)) {
                add(Role::Element, stringPart(false, true));
                break;
            } else {
                error("Expected the rest of the string.");
                break;
            }
        }
        Node* n = finish(m, Kind::StringInterpolation);
        if (str & StrRaw) n->flags |= Raw;
        if (str & StrTriple) n->flags |= Multiline;
        return n;
    }

    Node* stringLiteral() {
        Mark m = mark();
        Node* first = singleString();
        if (!atString()) return first;
        add(Role::Element, first);
        while (atString())
            add(Role::Element, singleString());
        return finish(m, Kind::AdjacentStrings);
    }

    Node* symbolLiteral() {
        Mark m = mark();
        next();
        if (isWord()) {
            add(Role::Component, identifier());
            while (is(Tok::Dot) && isWord(1)) {
                next();
                add(Role::Component, identifier());
            }
        } else if (isUserOperator(kind()) || is(Tok::LBracket)) {
            std::size_t n = 1;
            gtOperator(&n);
            if (is(Tok::LBracket)) n = kind(2) == Tok::Eq ? 3 : 2;
            for (std::size_t i = 0; i < n; ++i)
                next();
        } else {
            error("Expected an identifier.");
        }
        return finish(m, Kind::SymbolLiteral);
    }

    // ---- types

    // Index after a type starting at token i, or kNone when none starts there.
    std::size_t skipType(std::size_t i, int depth = 0) const {
        if (depth > maxDepth_ || i >= t_.size()) return kNone;
        const Token& t = t_[i];
        if (t.kind == Tok::LParen) {
            if (t.match == 0) return kNone;
            i = t.match + 1;
            if (kindAt(i) == Tok::Question) ++i;
        } else if (t.kind == Tok::Identifier && t.kw == Kw::Function &&
                   (kindAt(i + 1) == Tok::LParen || kindAt(i + 1) == Tok::Lt)) {
            // a function type without a return type
        } else if (t.kind == Tok::Identifier && (t.kw == Kw::Void || !isReserved(t.kw))) {
            ++i;
            if (t.kw != Kw::Void) {
                if (kindAt(i) == Tok::Dot && isIdentAt(i + 1)) i += 2;
                if (kindAt(i) == Tok::Lt) {
                    i = skipTypeArguments(i, depth + 1);
                    if (i == kNone) return kNone;
                }
                if (kindAt(i) == Tok::Question) ++i;
            }
        } else {
            return kNone;
        }
        while (i < t_.size() && t_[i].kind == Tok::Identifier && t_[i].kw == Kw::Function &&
               (kindAt(i + 1) == Tok::LParen || kindAt(i + 1) == Tok::Lt)) {
            ++i;
            if (kindAt(i) == Tok::Lt) {
                i = skipTypeArguments(i, depth + 1);
                if (i == kNone) return kNone;
            }
            if (kindAt(i) != Tok::LParen || t_[i].match == 0) return kNone;
            i = t_[i].match + 1;
            if (kindAt(i) == Tok::Question) ++i;
        }
        return i;
    }

    std::size_t skipTypeArguments(std::size_t i, int depth) const {
        ++i; // <
        while (true) {
            if (kindAt(i) == Tok::At) // metadata on type parameters
                return kNone;
            i = skipType(i, depth + 1);
            if (i == kNone) return kNone;
            if (kindAt(i) == Tok::Identifier && t_[i].kw == Kw::Extends) { // type parameters
                i = skipType(i + 1, depth + 1);
                if (i == kNone) return kNone;
            }
            if (kindAt(i) == Tok::Comma) {
                ++i;
                continue;
            }
            if (kindAt(i) == Tok::Gt) return i + 1;
            return kNone;
        }
    }

    Node* typeArguments() {
        Mark m = mark();
        next(); // <
        while (!is(Tok::Gt) && !is(Tok::Eof)) {
            Node* t = type();
            add(Role::Argument, t);
            if (!t || !eat(Tok::Comma)) break;
        }
        expect(Tok::Gt);
        return finish(m, Kind::TypeArgumentList);
    }

    Node* typeParameters() {
        Mark m = mark();
        next(); // <
        while (!is(Tok::Gt) && !is(Tok::Eof)) {
            Mark pm = mark();
            metadata();
            Node* name = expectIdentifier();
            add(Role::Name, name);
            if (eatKw(Kw::Extends)) add(Role::Bound, type());
            if (!name && scratch_.size() == pm.slot) break;
            add(Role::Parameter, finish(pm, Kind::TypeParameter));
            if (!eat(Tok::Comma)) break;
        }
        expect(Tok::Gt);
        return finish(m, Kind::TypeParameterList);
    }

    Node* nullable(Node* n) {
        // after is/as, `x is T ? a : b` is a conditional
        if (n && is(Tok::Question) && !(typeInExpression_ && startsExpression(1))) {
            next();
            n->end = lastEnd_;
            n->flags |= Nullable;
        }
        return n;
    }

    Node* functionTypeSuffix(Node* returnType) {
        Mark m = markAt(returnType);
        add(Role::ReturnType, returnType);
        next(); // Function
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (is(Tok::LParen))
            add(Role::Parameters, formalParameters(true));
        else
            error("Expected to find '('.");
        return nullable(finish(m, Kind::GenericFunctionType));
    }

    Node* recordType() {
        Mark m = mark();
        std::size_t open = p_;
        next();
        auto field = [&](Kind k) {
            Mark f = mark();
            metadata();
            add(Role::Type, type());
            if (isIdent()) add(Role::Name, identifier());
            return finish(f, k);
        };
        while (!is(Tok::RParen) && !is(Tok::Eof)) {
            if (is(Tok::LBrace)) {
                Mark nm = mark();
                std::size_t nopen = p_;
                next();
                while (!is(Tok::RBrace) && !is(Tok::Eof)) {
                    std::size_t before = p_;
                    add(Role::Field, field(Kind::RecordTypeAnnotationNamedField));
                    if (p_ == before || !eat(Tok::Comma)) break;
                }
                close(nopen, Tok::RBrace);
                add(Role::NamedFields, finish(nm, Kind::RecordTypeAnnotationNamedFields));
                break;
            }
            std::size_t before = p_;
            add(Role::Field, field(Kind::RecordTypeAnnotationPositionalField));
            if (p_ == before || !eat(Tok::Comma)) break;
        }
        close(open, Tok::RParen);
        return nullable(finish(m, Kind::RecordTypeAnnotation));
    }

    Node* namedType() {
        Mark m = mark();
        if (is(Tok::Dot) || !isWord()) {
            error("Expected a type.");
            return nullptr;
        }
        if (kind(1) == Tok::Dot && isIdent(2)) {
            Mark pm = mark();
            add(Role::Name, identifier());
            next(); // .
            add(Role::Prefix, finish(pm, Kind::ImportPrefixReference));
        }
        add(Role::Name, identifier());
        if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
        return nullable(finish(m, Kind::NamedType));
    }

    Node* type() {
        Deeper d(*this);
        if (!d.ok) return nullptr;
        Node* t = nullptr;
        if (isKw(Kw::Function) && (kind(1) == Tok::LParen || kind(1) == Tok::Lt)) {
            t = functionTypeSuffix(nullptr);
        } else if (is(Tok::LParen)) {
            t = recordType();
        } else if (isKw(Kw::Void)) {
            Mark m = mark();
            add(Role::Name, identifier());
            t = finish(m, Kind::NamedType);
        } else if (isWord() && (!isReserved(tok().kw))) {
            t = namedType();
        } else {
            error("Expected a type.");
            return nullptr;
        }
        while (isKw(Kw::Function) && (kind(1) == Tok::LParen || kind(1) == Tok::Lt))
            t = functionTypeSuffix(t);
        return t;
    }

    // ---- metadata and parameters

    void metadata() {
        while (is(Tok::At)) {
            Mark m = mark();
            next();
            Node* name = nullptr;
            if (isWord() && kind(1) == Tok::Dot && isWord(2)) {
                Mark pm = mark();
                add(Role::Prefix, identifier());
                next();
                add(Role::Identifier, identifier());
                name = finish(pm, Kind::PrefixedIdentifier);
            } else {
                name = expectIdentifier();
            }
            add(Role::Name, name);
            if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
            if (is(Tok::Dot) && isWord(1)) {
                next();
                add(Role::ConstructorName, identifier());
            }
            if (is(Tok::LParen)) add(Role::ArgumentList, argumentList());
            add(Role::Metadata, finish(m, Kind::Annotation));
            if (!name) break;
        }
    }

    Node* formalParameters(bool inFunctionType) {
        Mark m = mark();
        std::size_t open = p_;
        next(); // (
        std::uint32_t group = 0;
        std::size_t groupOpen = 0;
        while (!is(Tok::RParen) && !is(Tok::Eof)) {
            if (group == 0 && (is(Tok::LBracket) || is(Tok::LBrace))) {
                group = is(Tok::LBracket) ? OptionalPositional : NamedParameter;
                groupOpen = p_;
                next();
                continue;
            }
            if (group && (is(Tok::RBracket) || is(Tok::RBrace))) {
                next();
                group = 0;
                continue;
            }
            std::size_t before = p_;
            add(Role::Parameter, formalParameter(group, inFunctionType));
            if (p_ == before) break;
            if (!eat(Tok::Comma) && !(group && (is(Tok::RBracket) || is(Tok::RBrace)))) break;
        }
        if (group) close(groupOpen, group == OptionalPositional ? Tok::RBracket : Tok::RBrace);
        close(open, Tok::RParen);
        return finish(m, Kind::FormalParameterList);
    }

    Node* formalParameter(std::uint32_t group, bool inFunctionType) {
        Deeper d(*this);
        if (!d.ok) return nullptr;
        Mark m = mark();
        std::size_t start = p_;
        metadata();
        std::uint32_t flags = group;
        Kw keyword = Kw::None;
        while (isWord()) {
            Kw w = tok().kw;
            bool followed = isWord(1) || kind(1) == Tok::LParen;
            if (w == Kw::Required && followed)
                flags |= Required;
            else if (w == Kw::Covariant && followed)
                flags |= Covariant;
            else if ((w == Kw::Final || w == Kw::Var || w == Kw::Const) && !isReserved(tok(1).kw))
                keyword = w, flags |= w == Kw::Final ? Final : w == Kw::Var ? Var : Const;
            else if (w == Kw::Late && followed)
                flags |= Late;
            else
                break;
            next();
        }
        Node* t = nullptr;
        bool thisOrSuper = isKw(Kw::This) || isKw(Kw::Super);
        if (!thisOrSuper) {
            std::size_t j = skipType(p_);
            bool typed = j != kNone && (isIdentAt(j) ||
                                        (kindAt(j) == Tok::Identifier &&
                                         (t_[j].kw == Kw::This || t_[j].kw == Kw::Super) && kindAt(j + 1) == Tok::Dot));
            if (typed || (inFunctionType && j != kNone) || isKw(Kw::Function) || is(Tok::LParen)) t = type();
        }
        Kind k = Kind::SimpleFormalParameter;
        if (isKw(Kw::This) || isKw(Kw::Super)) {
            k = isKw(Kw::This) ? Kind::FieldFormalParameter : Kind::SuperFormalParameter;
            next();
            expect(Tok::Dot);
        }
        add(Role::Type, t);
        Node* name = nullptr;
        if (isIdent())
            name = identifier();
        else if (!t || k != Kind::SimpleFormalParameter)
            error("Expected an identifier.");
        add(Role::Name, name);
        if (is(Tok::Lt) || is(Tok::LParen)) {
            if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
            if (is(Tok::LParen)) add(Role::Parameters, formalParameters(false));
            if (k == Kind::SimpleFormalParameter) k = Kind::FunctionTypedFormalParameter;
            if (is(Tok::Question)) {
                next();
                flags |= Nullable;
            }
        }
        if (p_ == start) {
            error("Expected a parameter.");
            return nullptr;
        }
        Node* param = finish(m, k);
        param->flags = flags;
        param->keyword = keyword;
        if (!group) return param;
        Mark dm = markAt(param);
        add(Role::Parameter, param);
        if (is(Tok::Eq) || is(Tok::Colon)) {
            next();
            add(Role::DefaultValue, expression());
        }
        Node* def = finish(dm, Kind::DefaultFormalParameter);
        def->flags = flags;
        return def;
    }

    Node* argumentList() {
        Mark m = mark();
        std::size_t open = p_;
        next();
        while (!is(Tok::RParen) && !is(Tok::Eof)) {
            Node* a = nullptr;
            if (isWord() && kind(1) == Tok::Colon) {
                Mark nm = mark();
                add(Role::Name, label());
                add(Role::Expression, expression());
                a = finish(nm, Kind::NamedExpression);
            } else {
                a = expression();
            }
            add(Role::Argument, a);
            if (!a || !eat(Tok::Comma)) break;
        }
        close(open, Tok::RParen);
        return finish(m, Kind::ArgumentList);
    }

    Node* label() {
        Mark m = mark();
        add(Role::Name, identifier());
        next(); // :
        return finish(m, Kind::Label);
    }

    // ---- function bodies

    bool atFunctionBody(std::size_t i) const {
        Tok k = kindAt(i);
        if (k == Tok::LBrace || k == Tok::Arrow) return true;
        if (k == Tok::Identifier && (t_[i].kw == Kw::Async || t_[i].kw == Kw::Sync)) {
            Tok n = kindAt(i + 1);
            return n == Tok::LBrace || n == Tok::Arrow || n == Tok::Star;
        }
        return false;
    }

    // inExpression: an arrow body that ends where its expression ends, without a ';'.
    Node* functionBody(bool inExpression, bool allowEmpty) {
        Mark m = mark();
        std::uint32_t flags = 0;
        Kw keyword = Kw::None;
        if ((isKw(Kw::Async) || isKw(Kw::Sync)) &&
            (kind(1) == Tok::LBrace || kind(1) == Tok::Arrow || kind(1) == Tok::Star)) {
            keyword = tok().kw;
            flags |= keyword == Kw::Async ? Async : SyncStar;
            next();
            if (eat(Tok::Star)) flags |= Generator;
        }
        Node* body = nullptr;
        if (is(Tok::Arrow)) {
            next();
            add(Role::Expression, expression());
            if (!inExpression) expectSemicolon();
            body = finish(m, Kind::ExpressionFunctionBody);
        } else if (is(Tok::LBrace)) {
            add(Role::Body, block());
            body = finish(m, Kind::BlockFunctionBody);
        } else if (allowEmpty && is(Tok::Semicolon)) {
            next();
            body = finish(m, Kind::EmptyFunctionBody);
        } else if (allowEmpty && isKw(Kw::Native)) {
            next();
            if (atString()) add(Role::Expression, stringLiteral());
            expectSemicolon();
            body = finish(m, Kind::NativeFunctionBody);
        } else {
            error("Expected a function body.");
            scratch_.resize(m.slot);
            return nullptr;
        }
        body->flags = flags;
        body->keyword = keyword;
        return body;
    }

    // ---- top level

    void topLevel() {
        Mark m = mark();
        metadata();
        if (isKw(Kw::Library) && (isWord(1) || kind(1) == Tok::Semicolon)) return libraryDirective(m);
        if ((isKw(Kw::Import) || isKw(Kw::Export)) && (kind(1) == Tok::String || kind(1) == Tok::StringHead))
            return importOrExport(m);
        if (isKw(Kw::Part) && (isKw(Kw::Of, 1) || kind(1) == Tok::String)) return partDirective(m);
        std::uint32_t classFlags = 0;
        std::size_t i = p_;
        while (isWord(i - p_)) {
            Kw w = t_[i].kw;
            std::uint32_t f = w == Kw::Abstract    ? Abstract
                              : w == Kw::Base      ? Base
                              : w == Kw::Interface ? Interface
                              : w == Kw::Final     ? Final
                              : w == Kw::Sealed    ? Sealed
                              : w == Kw::Augment   ? 0u
                              : (w == Kw::Mixin && kindAt(i + 1) == Tok::Identifier && t_[i + 1].kw == Kw::Class)
                                  ? MixinModifier
                                  : ~0u;
            if (f == ~0u) break;
            classFlags |= f;
            ++i;
        }
        if (kindAt(i) == Tok::Identifier && (t_[i].kw == Kw::Class || (t_[i].kw == Kw::Mixin && isIdentAt(i + 1)))) {
            while (p_ < i)
                next();
            if (isKw(Kw::Class)) return classDeclaration(m, classFlags);
            return mixinDeclaration(m, classFlags);
        }
        if (isKw(Kw::Enum)) return enumDeclaration(m);
        if (isKw(Kw::Typedef) && !is(Tok::Eof) && (isWord(1) || kind(1) == Tok::LParen)) return typedefDeclaration(m);
        if (isKw(Kw::Extension) && (isWord(1) || kind(1) == Tok::Lt)) return extensionDeclaration(m);
        member(m, QStringView(), false);
    }

    void libraryDirective(Mark m) {
        next();
        if (isWord()) {
            Mark nm = mark();
            add(Role::Component, identifier());
            while (is(Tok::Dot) && isWord(1)) {
                next();
                add(Role::Component, identifier());
            }
            add(Role::Name, finish(nm, Kind::LibraryIdentifier));
        }
        expectSemicolon();
        add(Role::Directive, finish(m, Kind::LibraryDirective));
    }

    Node* dottedName() {
        Mark m = mark();
        add(Role::Component, expectIdentifier());
        while (is(Tok::Dot) && isWord(1)) {
            next();
            add(Role::Component, identifier());
        }
        return finish(m, Kind::DottedName);
    }

    void importOrExport(Mark m) {
        bool isImport = isKw(Kw::Import);
        next();
        add(Role::Uri, stringLiteral());
        std::uint32_t flags = 0;
        while (isKw(Kw::If) && kind(1) == Tok::LParen) {
            Mark cm = mark();
            next();
            std::size_t open = p_;
            next();
            add(Role::Name, dottedName());
            if (eat(Tok::EqEq) && atString()) add(Role::Value, stringLiteral());
            close(open, Tok::RParen);
            if (atString()) add(Role::Uri, stringLiteral());
            add(Role::Configuration, finish(cm, Kind::Configuration));
        }
        if (isImport && isKw(Kw::Deferred)) {
            next();
            flags |= Deferred;
        }
        if (isImport && eatKw(Kw::As)) add(Role::Prefix, expectIdentifier());
        while (isKw(Kw::Show) || isKw(Kw::Hide)) {
            Mark cm = mark();
            Kind k = isKw(Kw::Show) ? Kind::ShowCombinator : Kind::HideCombinator;
            next();
            while (true) {
                Node* name = expectIdentifier();
                add(Role::Name, name);
                if (!name || !eat(Tok::Comma)) break;
            }
            add(Role::Combinator, finish(cm, k));
        }
        expectSemicolon();
        Node* n = finish(m, isImport ? Kind::ImportDirective : Kind::ExportDirective);
        n->flags = flags;
        add(Role::Directive, n);
    }

    void partDirective(Mark m) {
        next();
        bool of = eatKw(Kw::Of);
        if (atString()) {
            add(Role::Uri, stringLiteral());
        } else if (of) {
            Mark nm = mark();
            add(Role::Component, expectIdentifier());
            while (is(Tok::Dot) && isWord(1)) {
                next();
                add(Role::Component, identifier());
            }
            add(Role::Name, finish(nm, Kind::LibraryIdentifier));
        }
        expectSemicolon();
        add(Role::Directive, finish(m, of ? Kind::PartOfDirective : Kind::PartDirective));
    }

    void typeList(Role role) {
        while (true) {
            Node* t = type();
            add(role, t);
            if (!t || !eat(Tok::Comma)) break;
        }
    }

    Node* clause(Kind k, Role role) {
        Mark m = mark();
        next();
        if (k == Kind::ExtendsClause || k == Kind::ExtensionOnClause)
            add(role, type());
        else
            typeList(role);
        return finish(m, k);
    }

    void classHeaderClauses() {
        if (isKw(Kw::Extends)) add(Role::Superclass, clause(Kind::ExtendsClause, Role::Superclass));
        if (isKw(Kw::With)) add(Role::Mixin, clause(Kind::WithClause, Role::Mixin));
        if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
    }

    void classDeclaration(Mark m, std::uint32_t flags) {
        next(); // class
        Node* name = expectIdentifier();
        add(Role::Name, name);
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (is(Tok::Eq)) {
            next();
            add(Role::Superclass, type());
            if (isKw(Kw::With)) add(Role::Mixin, clause(Kind::WithClause, Role::Mixin));
            if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
            expectSemicolon();
            Node* n = finish(m, Kind::ClassTypeAlias);
            n->flags = flags;
            add(Role::Declaration, n);
            return;
        }
        classHeaderClauses();
        classBody(name ? name->source() : QStringView());
        Node* n = finish(m, Kind::ClassDeclaration);
        n->flags = flags;
        add(Role::Declaration, n);
    }

    void mixinDeclaration(Mark m, std::uint32_t flags) {
        next(); // mixin
        Node* name = expectIdentifier();
        add(Role::Name, name);
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (isKw(Kw::On)) add(Role::Superclass, clause(Kind::MixinOnClause, Role::Superclass));
        if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
        classBody(name ? name->source() : QStringView());
        Node* n = finish(m, Kind::MixinDeclaration);
        n->flags = flags;
        add(Role::Declaration, n);
    }

    void extensionDeclaration(Mark m) {
        next(); // extension
        if (isKw(Kw::Type) && !isKw(Kw::On, 1)) return extensionType(m);
        if (isIdent() && !isKw(Kw::On)) add(Role::Name, identifier());
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (isKw(Kw::On))
            add(Role::Extended, clause(Kind::ExtensionOnClause, Role::Type));
        else
            error("Expected to find 'on'.");
        classBody(QStringView());
        add(Role::Declaration, finish(m, Kind::ExtensionDeclaration));
    }

    void extensionType(Mark m) {
        next(); // type
        std::uint32_t flags = 0;
        if (eatKw(Kw::Const)) flags |= Const;
        Node* name = expectIdentifier();
        add(Role::Name, name);
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        Mark rm = mark();
        if (is(Tok::Dot)) {
            Mark cm = mark();
            next();
            add(Role::Name, memberName());
            add(Role::ConstructorName, finish(cm, Kind::RepresentationConstructorName));
        }
        if (is(Tok::LParen)) {
            std::size_t open = p_;
            next();
            metadata();
            add(Role::Type, type());
            add(Role::FieldName, expectIdentifier());
            eat(Tok::Comma);
            close(open, Tok::RParen);
        } else {
            error("Expected to find '('.");
        }
        add(Role::Representation, finish(rm, Kind::RepresentationDeclaration));
        if (isKw(Kw::Implements)) add(Role::Interface, clause(Kind::ImplementsClause, Role::Interface));
        classBody(name ? name->source() : QStringView());
        Node* n = finish(m, Kind::ExtensionTypeDeclaration);
        n->flags = flags;
        add(Role::Declaration, n);
    }

    void enumDeclaration(Mark m) {
        next(); // enum
        Node* name = expectIdentifier();
        add(Role::Name, name);
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        classHeaderClauses();
        if (!is(Tok::LBrace)) {
            error("Expected to find '{'.");
            add(Role::Declaration, finish(m, Kind::EnumDeclaration));
            return;
        }
        std::size_t open = p_;
        next();
        while (!is(Tok::RBrace) && !is(Tok::Semicolon) && !is(Tok::Eof)) {
            Mark cm = mark();
            metadata();
            Node* cname = expectIdentifier();
            if (!cname) {
                scratch_.resize(cm.slot);
                break;
            }
            add(Role::Name, cname);
            if (is(Tok::Lt) || is(Tok::LParen) || is(Tok::Dot)) {
                Mark am = mark();
                if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
                if (eat(Tok::Dot)) add(Role::ConstructorName, memberName());
                if (is(Tok::LParen))
                    add(Role::ArgumentList, argumentList());
                else
                    error("Expected to find '('.");
                add(Role::Arguments, finish(am, Kind::EnumConstantArguments));
            }
            add(Role::Constant, finish(cm, Kind::EnumConstantDeclaration));
            if (!eat(Tok::Comma)) break;
        }
        if (eat(Tok::Semicolon)) members(name ? name->source() : QStringView());
        close(open, Tok::RBrace);
        add(Role::Declaration, finish(m, Kind::EnumDeclaration));
    }

    void typedefDeclaration(Mark m) {
        next(); // typedef
        bool generic = false;
        if (isWord() && kind(1) == Tok::Eq) {
            generic = true;
        } else if (isWord() && kind(1) == Tok::Lt) {
            std::size_t j = skipTypeArguments(p_ + 1, 0);
            generic = j != kNone && kindAt(j) == Tok::Eq;
            if (!generic && j == kNone) {
                // type parameters with metadata or bounds that the quick scan refuses
                std::size_t close = p_ + 1;
                int angle = 0;
                for (; close < t_.size() && t_[close].kind != Tok::Semicolon && t_[close].kind != Tok::Eof; ++close) {
                    angle += t_[close].kind == Tok::Lt ? 1 : t_[close].kind == Tok::Gt ? -1 : 0;
                    if (angle == 0) break;
                }
                generic = kindAt(close + 1) == Tok::Eq;
            }
        }
        if (generic) {
            add(Role::Name, identifier());
            if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
            next(); // =
            add(Role::Type, type());
            expectSemicolon();
            add(Role::Declaration, finish(m, Kind::GenericTypeAlias));
            return;
        }
        std::size_t j = skipType(p_);
        if (j != kNone && isIdentAt(j)) add(Role::ReturnType, type());
        add(Role::Name, expectIdentifier());
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (is(Tok::LParen))
            add(Role::Parameters, formalParameters(false));
        else
            error("Expected to find '('.");
        expectSemicolon();
        add(Role::Declaration, finish(m, Kind::FunctionTypeAlias));
    }

    void classBody(QStringView className) {
        if (!is(Tok::LBrace)) {
            error("Expected to find '{'.");
            return;
        }
        std::size_t open = p_;
        next();
        members(className, t_[open].match == 0);
        close(open, Tok::RBrace);
    }

    void members(QStringView className, bool unclosed = false) {
        while (!is(Tok::RBrace) && !is(Tok::Eof)) {
            if (startsOnlyDeclaration() || (unclosed && atLineStart())) break;
            std::size_t before = p_;
            Mark m = mark();
            metadata();
            member(m, className, true);
            if (p_ == before) {
                error("Expected a class member.");
                next();
            }
        }
    }

    // A function, getter, setter, operator, constructor or variable of a library or class body.
    void member(Mark m, QStringView className, bool inClass) {
        std::uint32_t start = tok().begin;
        std::uint32_t flags = 0;
        Kw keyword = Kw::None;
        while (isWord()) {
            Kw w = tok().kw;
            bool followed = isWord(1) || kind(1) == Tok::LParen;
            std::uint32_t f = 0;
            switch (w) {
            case Kw::External:
                f = followed ? External : 0;
                break;
            case Kw::Static:
                f = followed && inClass ? Static : 0;
                break;
            case Kw::Abstract:
                f = followed && inClass ? Abstract : 0;
                break;
            case Kw::Covariant:
                f = followed && inClass ? Covariant : 0;
                break;
            case Kw::Late:
                f = followed ? Late : 0;
                break;
            case Kw::Augment:
                f = followed ? (1u << 31) : 0;
                break;
            case Kw::Factory:
                f = isIdent(1) && inClass ? Factory : 0;
                break;
            case Kw::Final:
                f = Final;
                break;
            case Kw::Const:
                f = Const;
                break;
            case Kw::Var:
                f = Var;
                break;
            default:
                break;
            }
            if (!f) break;
            if (f == Final || f == Const || f == Var) keyword = w;
            flags |= f & ~(1u << 31);
            next();
        }
        if (inClass && (flags & Factory || (isIdent() && !className.isEmpty() && text(tok()) == className &&
                                            (kind(1) == Tok::LParen || kind(1) == Tok::Dot)))) {
            constructor(m, flags);
            return;
        }
        if ((keyword == Kw::Final || keyword == Kw::Var) && !inClass && atPatternDeclaration()) {
            Node* decl = patternVariableDeclaration(start, keyword);
            expectSemicolon();
            Mark sm = markAt(decl);
            add(Role::Variables, decl);
            add(Role::Declaration, finish(sm, Kind::TopLevelVariableDeclaration));
            return;
        }
        Node* returnType = nullptr;
        if (!atAccessorOrOperator()) {
            std::size_t j = skipType(p_);
            if (j != kNone && (isIdentAt(j) || (kindAt(j) == Tok::Identifier && t_[j].kw == Kw::Operator)))
                returnType = type();
        }
        bool getter = false, setter = false, op = false;
        if (isKw(Kw::Get) && isWord(1) && kind(1) != Tok::LParen) {
            getter = true;
            next();
        } else if (isKw(Kw::Set) && isWord(1)) {
            setter = true;
            next();
        } else if (isKw(Kw::Operator) && (isUserOperator(kind(1)) || kind(1) == Tok::LBracket)) {
            op = true;
            next();
        }
        if (op && inClass) {
            Mark nm = mark();
            Tok opTok = kind();
            std::size_t count = 1;
            if (is(Tok::Gt)) opTok = gtOperator(&count);
            if (is(Tok::LBracket)) {
                count = kind(2) == Tok::Eq && adjacent(2) ? 3 : 2;
                opTok = count == 3 ? Tok::IndexEq : Tok::Index;
            }
            for (std::size_t i = 0; i < count; ++i)
                next();
            Node* name = finish(nm, Kind::SimpleIdentifier);
            method(m, flags, returnType, name, Kw::Operator, opTok);
            return;
        }
        if (!isIdent() && !(getter || setter || op) && !isWord()) {
            if (returnType || flags) {
                error("Expected an identifier.");
                variables(m, start, flags, keyword, returnType, nullptr, inClass);
            } else {
                scratch_.resize(m.slot);
            }
            return;
        }
        if (!isIdent() && !isWord()) {
            error("Expected an identifier.");
            scratch_.resize(m.slot);
            return;
        }
        if (isWord() && isReserved(tok().kw) && !(getter || setter || op)) {
            if (!returnType && !flags && scratch_.size() == m.slot) return;
            error("Expected an identifier.");
            variables(m, start, flags, keyword, returnType, nullptr, inClass);
            return;
        }
        Node* name = identifier();
        if (getter || setter || op || is(Tok::LParen) || is(Tok::Lt) || atFunctionBody(p_)) {
            Kw accessor = getter ? Kw::Get : setter ? Kw::Set : op ? Kw::Operator : Kw::None;
            if (inClass)
                method(m, flags, returnType, name, accessor, Tok::None);
            else
                topLevelFunction(m, flags, returnType, name, accessor);
            return;
        }
        variables(m, start, flags, keyword, returnType, name, inClass);
    }

    bool atAccessorOrOperator() const {
        if ((isKw(Kw::Get) || isKw(Kw::Set)) && isIdent(1))
            return kind(2) != Tok::Semicolon && kind(2) != Tok::Eq && kind(2) != Tok::Comma;
        return isKw(Kw::Operator) && (isUserOperator(kind(1)) || kind(1) == Tok::LBracket);
    }

    // `start`: where the declaration begins after its metadata
    void variables(Mark m, std::uint32_t start, std::uint32_t flags, Kw keyword, Node* t, Node* firstName,
                   bool inClass) {
        Node* list = variableList(start, flags, keyword, t, firstName);
        expectSemicolon();
        Mark dm{m.slot, m.begin};
        add(inClass ? Role::Field : Role::Variables, list);
        Node* n = finish(dm, inClass ? Kind::FieldDeclaration : Kind::TopLevelVariableDeclaration);
        n->flags = flags & (Static | Abstract | External | Covariant | Late);
        add(inClass ? Role::Member : Role::Declaration, n);
    }

    // A list of variables whose keyword and type are already read; `firstName` is the first variable's name.
    Node* variableList(std::uint32_t begin, std::uint32_t flags, Kw keyword, Node* t, Node* firstName) {
        Mark lm{scratch_.size(), begin};
        add(Role::Type, t);
        Node* name = firstName;
        bool first = true;
        while (true) {
            if (!first) name = expectIdentifier();
            first = false;
            if (!name) break;
            Mark vm = markAt(name);
            add(Role::Name, name);
            if (eat(Tok::Eq)) add(Role::Initializer, expression());
            add(Role::Variable, finish(vm, Kind::VariableDeclaration));
            if (!eat(Tok::Comma)) break;
        }
        Node* list = finish(lm, Kind::VariableDeclarationList);
        list->flags = flags & (Final | Const | Var | Late);
        list->keyword = keyword;
        return list;
    }

    void topLevelFunction(Mark m, std::uint32_t flags, Node* returnType, Node* name, Kw accessor) {
        add(Role::ReturnType, returnType);
        add(Role::Name, name);
        add(Role::Function, functionExpressionAfterName(false, true));
        Node* n = finish(m, Kind::FunctionDeclaration);
        n->flags = flags | (accessor == Kw::Get ? Getter : accessor == Kw::Set ? Setter : 0u);
        n->keyword = accessor;
        add(Role::Declaration, n);
    }

    // Type parameters, parameters and body of a function whose name was read.
    Node* functionExpressionAfterName(bool inExpression, bool allowEmpty) {
        Mark m = mark();
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (is(Tok::LParen)) add(Role::Parameters, formalParameters(false));
        add(Role::Body, functionBody(inExpression, allowEmpty));
        return finish(m, Kind::FunctionExpression);
    }

    void method(Mark m, std::uint32_t flags, Node* returnType, Node* name, Kw accessor, Tok op) {
        add(Role::ReturnType, returnType);
        add(Role::Name, name);
        if (is(Tok::Lt)) add(Role::TypeParameters, typeParameters());
        if (is(Tok::LParen)) add(Role::Parameters, formalParameters(false));
        add(Role::Body, functionBody(false, true));
        Node* n = finish(m, Kind::MethodDeclaration);
        n->flags = flags | (accessor == Kw::Get        ? Getter
                            : accessor == Kw::Set      ? Setter
                            : accessor == Kw::Operator ? OperatorMember
                                                       : 0u);
        n->keyword = accessor;
        n->op = op;
        add(Role::Member, n);
    }

    void constructor(Mark m, std::uint32_t flags) {
        add(Role::ReturnType, expectIdentifier());
        if (eat(Tok::Dot)) add(Role::Name, memberName());
        if (is(Tok::LParen))
            add(Role::Parameters, formalParameters(false));
        else
            error("Expected to find '('.");
        if (is(Tok::Colon)) {
            next();
            while (true) {
                Node* init = initializer();
                add(Role::Initializer, init);
                if (!init || !eat(Tok::Comma)) break;
            }
        }
        if (is(Tok::Eq)) {
            next();
            Mark cm = mark();
            add(Role::Type, namedType());
            if (eat(Tok::Dot)) add(Role::Name, memberName());
            add(Role::RedirectedConstructor, finish(cm, Kind::ConstructorName));
            expectSemicolon();
        } else {
            add(Role::Body, functionBody(false, true));
        }
        Node* n = finish(m, Kind::ConstructorDeclaration);
        n->flags = flags;
        add(Role::Member, n);
    }

    Node* initializer() {
        Mark m = mark();
        if (isKw(Kw::Super)) {
            next();
            if (eat(Tok::Dot)) add(Role::ConstructorName, memberName());
            if (is(Tok::LParen))
                add(Role::ArgumentList, argumentList());
            else
                error("Expected to find '('.");
            return finish(m, Kind::SuperConstructorInvocation);
        }
        if (isKw(Kw::This) && (kind(1) == Tok::LParen || (kind(1) == Tok::Dot && kind(3) == Tok::LParen))) {
            next();
            if (eat(Tok::Dot)) add(Role::ConstructorName, memberName());
            add(Role::ArgumentList, argumentList());
            return finish(m, Kind::RedirectingConstructorInvocation);
        }
        if (isKw(Kw::Assert)) {
            assertParts();
            return finish(m, Kind::AssertInitializer);
        }
        Kw keyword = Kw::None;
        if (isKw(Kw::This) && kind(1) == Tok::Dot) {
            keyword = Kw::This;
            next();
            next();
        }
        Node* field = expectIdentifier();
        if (!field) {
            scratch_.resize(m.slot);
            return nullptr;
        }
        add(Role::FieldName, field);
        expect(Tok::Eq);
        add(Role::Expression, expression());
        Node* n = finish(m, Kind::ConstructorFieldInitializer);
        n->keyword = keyword;
        return n;
    }

    // The position of a header's '(' once past it; kNone, reported, when there is none.
    std::size_t openParen() {
        if (!is(Tok::LParen)) {
            error("Expected to find '('.");
            return kNone;
        }
        std::size_t open = p_;
        next();
        return open;
    }

    void assertParts() {
        next(); // assert
        std::size_t open = openParen();
        if (open == kNone) return;
        add(Role::Condition, expression());
        if (eat(Tok::Comma) && !is(Tok::RParen)) {
            add(Role::Message, expression());
            eat(Tok::Comma);
        }
        close(open, Tok::RParen);
    }

    // ---- statements

    Node* block() {
        Mark m = mark();
        std::size_t open = p_;
        if (!eat(Tok::LBrace)) {
            error("Expected to find '{'.");
            return nullptr;
        }
        statements(Tok::RBrace, t_[open].match == 0);
        close(open, Tok::RBrace);
        return finish(m, Kind::Block);
    }

    // Statements up to (not including) `end`, a case or default of a switch, or a declaration of a library.
    void statements(Tok end, bool unclosed = false) {
        while (!is(end) && !is(Tok::Eof)) {
            if (startsOnlyDeclaration() || (unclosed && atLineStart())) break;
            if (end == Tok::None && (isKw(Kw::Case) || isKw(Kw::Default) || is(Tok::RBrace) || atSwitchLabel())) break;
            std::size_t before = p_;
            add(Role::Statement, statement());
            if (p_ == before) {
                error("Expected a statement.");
                next();
            }
        }
    }

    bool atSwitchLabel() const {
        std::size_t i = p_;
        while (isIdentAt(i) && kindAt(i + 1) == Tok::Colon)
            i += 2;
        return i != p_ && kindAt(i) == Tok::Identifier && (t_[i].kw == Kw::Case || t_[i].kw == Kw::Default);
    }

    Node* statement() {
        Deeper d(*this);
        if (!d.ok) return nullptr;
        Mark m = mark();
        switch (kind()) {
        case Tok::LBrace:
            return block();
        case Tok::Semicolon:
            return leaf(Kind::EmptyStatement);
        case Tok::LParen:
            return startsTypedName() ? localFunctionOrVariable(m) : expressionStatement(m);
        case Tok::Identifier:
            break;
        default:
            return expressionStatement(m);
        }
        switch (tok().kw) {
        case Kw::If:
            return ifStatement(m);
        case Kw::For:
            return forStatement(m);
        case Kw::While: {
            next();
            condition();
            add(Role::Body, statement());
            return finish(m, Kind::WhileStatement);
        }
        case Kw::Do: {
            next();
            add(Role::Body, statement());
            if (eatKw(Kw::While))
                condition();
            else
                error("Expected to find 'while'.");
            expectSemicolon();
            return finish(m, Kind::DoStatement);
        }
        case Kw::Switch:
            return switchStatement(m);
        case Kw::Try:
            return tryStatement(m);
        case Kw::Return: {
            next();
            if (!is(Tok::Semicolon)) add(Role::Expression, expression());
            expectSemicolon();
            return finish(m, Kind::ReturnStatement);
        }
        case Kw::Break:
        case Kw::Continue: {
            bool isBreak = isKw(Kw::Break);
            next();
            if (isIdent()) add(Role::Label, identifier());
            expectSemicolon();
            return finish(m, isBreak ? Kind::BreakStatement : Kind::ContinueStatement);
        }
        case Kw::Assert:
            if (kind(1) != Tok::LParen) break;
            assertParts();
            expectSemicolon();
            return finish(m, Kind::AssertStatement);
        case Kw::Yield: {
            Tok n = kind(1);
            if (n == Tok::Eq || n == Tok::Dot || n == Tok::Semicolon || n == Tok::QuestionDot || isAssignment(n) ||
                n == Tok::RParen || n == Tok::Comma || (precedence(n) && n != Tok::Star && n != Tok::Minus))
                break;
            next();
            std::uint32_t flags = eat(Tok::Star) ? Generator : 0;
            add(Role::Expression, expression());
            expectSemicolon();
            Node* y = finish(m, Kind::YieldStatement);
            y->flags = flags;
            return y;
        }
        case Kw::Await:
            if (isKw(Kw::For, 1)) return forStatement(m);
            break;
        case Kw::Var:
        case Kw::Final:
        case Kw::Const:
        case Kw::Late:
            return localDeclaration(m);
        case Kw::Void:
            return localFunctionOrVariable(m);
        default:
            break;
        }
        if (isIdent() && kind(1) == Tok::Colon) {
            while (isIdent() && kind(1) == Tok::Colon)
                add(Role::Label, label());
            add(Role::Statement, statement());
            return finish(m, Kind::LabeledStatement);
        }
        if (atLocalDeclaration()) return localFunctionOrVariable(m);
        return expressionStatement(m);
    }

    // A type and a name that open a local variable or function.
    bool atLocalDeclaration() const {
        if (isIdent() && (kind(1) == Tok::LParen || kind(1) == Tok::Lt)) {
            // name(...) { or name<T>(...) => : a local function without a return type
            std::size_t i = p_ + 1;
            if (kindAt(i) == Tok::Lt) {
                i = skipTypeArguments(i, 0);
                if (i == kNone) return startsTypedName();
            }
            if (kindAt(i) == Tok::LParen && t_[i].match && atFunctionBody(t_[i].match + 1)) return true;
        }
        return startsTypedName();
    }

    bool startsTypedName() const {
        if (isKw(Kw::Await) || isKw(Kw::Yield)) return false;
        std::size_t j = skipType(p_);
        if (j == kNone || !isIdentAt(j)) return false;
        Tok after = kindAt(j + 1);
        if (after == Tok::Eq || after == Tok::Semicolon || after == Tok::Comma) return true;
        if (after == Tok::Identifier && (t_[j + 1].kw == Kw::In)) return true;
        std::size_t i = j + 1;
        if (after == Tok::Lt) {
            i = skipTypeArguments(i, 0);
            if (i == kNone) return false;
        }
        return kindAt(i) == Tok::LParen && t_[i].match && atFunctionBody(t_[i].match + 1);
    }

    Node* localFunctionOrVariable(Mark m) {
        Node* t = nullptr;
        std::size_t j = skipType(p_);
        if (j != kNone && isIdentAt(j)) t = type();
        Node* name = expectIdentifier();
        if (name && (is(Tok::LParen) || is(Tok::Lt))) {
            Mark fm = markAt(t ? t : name);
            add(Role::ReturnType, t);
            add(Role::Name, name);
            add(Role::Function, functionExpressionAfterName(false, false));
            Node* f = finish(fm, Kind::FunctionDeclaration);
            add(Role::Declaration, f);
            return finish(m, Kind::FunctionDeclarationStatement);
        }
        Node* list = variableList(m.begin, 0, Kw::None, t, name);
        expectSemicolon();
        add(Role::Variables, list);
        return finish(m, Kind::VariableDeclarationStatement);
    }

    // After var or final: a pattern rather than a name.
    bool atPatternDeclaration() const {
        if (startsTypedName()) return false; // final (int, int) pair = ...
        if (is(Tok::LParen) || is(Tok::LBracket) || is(Tok::LBrace)) return true;
        if (!isIdent()) return false;
        std::size_t j = skipType(p_);
        return j != kNone && kindAt(j) == Tok::LParen;
    }

    Node* patternVariableDeclaration(std::uint32_t begin, Kw keyword) {
        Mark dm{scratch_.size(), begin};
        add(Role::Pattern, pattern(PatternContext::Declaration));
        expect(Tok::Eq);
        add(Role::Expression, expression());
        Node* decl = finish(dm, Kind::PatternVariableDeclaration);
        decl->keyword = keyword;
        decl->flags = keyword == Kw::Final ? Final : Var;
        return decl;
    }

    // At const: whether a variable follows, named alone or after its type. `const T(...)` and `const T.named(...)`
    // make a constant value and open an expression statement.
    bool constDeclares() const {
        if (isKw(Kw::Void, 1) || isKw(Kw::Function, 1) || kind(1) == Tok::LParen) return true;
        if (!isIdent(1)) return false;
        const Tok after = kind(2);
        if (after == Tok::Eq || after == Tok::Semicolon || after == Tok::Comma) return true;
        const std::size_t j = skipType(p_ + 1);
        return j != kNone && isIdentAt(j);
    }

    Node* localDeclaration(Mark m) {
        std::uint32_t flags = 0;
        Kw keyword = Kw::None;
        if (isKw(Kw::Const) && !constDeclares()) return expressionStatement(m);
        if (isKw(Kw::Late) && !isWord(1)) return expressionStatement(m);
        while (isKw(Kw::Late) || isKw(Kw::Final) || isKw(Kw::Const) || isKw(Kw::Var)) {
            Kw w = tok().kw;
            if (w == Kw::Late)
                flags |= Late;
            else
                keyword = w, flags |= w == Kw::Final ? Final : w == Kw::Const ? Const : Var;
            next();
        }
        if ((keyword == Kw::Var || keyword == Kw::Final) && !(flags & Late) && atPatternDeclaration()) {
            add(Role::Declaration, patternVariableDeclaration(m.begin, keyword));
            expectSemicolon();
            return finish(m, Kind::PatternVariableDeclarationStatement);
        }
        Node* t = nullptr;
        std::size_t j = skipType(p_);
        if (j != kNone && isIdentAt(j)) t = type();
        Node* list = variableList(m.begin, flags, keyword, t, expectIdentifier());
        expectSemicolon();
        add(Role::Variables, list);
        return finish(m, Kind::VariableDeclarationStatement);
    }

    Node* expressionStatement(Mark m) {
        Node* e = nullptr;
        if ((is(Tok::LParen) || is(Tok::LBracket)) && tok().match && kindAt(tok().match + 1) == Tok::Eq) {
            Mark am = mark();
            add(Role::Pattern, pattern(PatternContext::Assignment));
            next(); // =
            add(Role::Expression, expression());
            e = finish(am, Kind::PatternAssignment);
        } else {
            e = expression();
        }
        if (!e) return nullptr;
        add(Role::Expression, e);
        expectSemicolon();
        return finish(m, Kind::ExpressionStatement);
    }

    // ( expression ) of while and do
    void condition() {
        std::size_t open = openParen();
        if (open == kNone) return;
        add(Role::Condition, expression());
        close(open, Tok::RParen);
    }

    Node* guardedPattern() {
        Mark m = mark();
        add(Role::Pattern, pattern(PatternContext::Matching));
        if (isKw(Kw::When)) {
            Mark wm = mark();
            next();
            add(Role::Expression, expression());
            add(Role::WhenClause, finish(wm, Kind::WhenClause));
        }
        return finish(m, Kind::GuardedPattern);
    }

    // ( expression [case pattern] ) of if statements and elements
    void ifHeader() {
        next(); // if
        std::size_t open = openParen();
        if (open == kNone) return;
        add(Role::Condition, expression());
        if (isKw(Kw::Case)) {
            Mark cm = mark();
            next();
            add(Role::GuardedPattern, guardedPattern());
            add(Role::CaseClause, finish(cm, Kind::CaseClause));
        }
        close(open, Tok::RParen);
    }

    Node* ifStatement(Mark m) {
        ifHeader();
        add(Role::ThenStatement, statement());
        if (eatKw(Kw::Else)) add(Role::ElseStatement, statement());
        return finish(m, Kind::IfStatement);
    }

    Node* forStatement(Mark m) {
        std::uint32_t flags = 0;
        if (eatKw(Kw::Await)) flags |= Async;
        next(); // for
        add(Role::ForLoopParts, forParts());
        add(Role::Body, statement());
        Node* n = finish(m, Kind::ForStatement);
        n->flags = flags;
        return n;
    }

    Node* forElement(Mark m) {
        Deeper d(*this);
        if (!d.ok) return nullptr;
        std::uint32_t flags = 0;
        if (eatKw(Kw::Await)) flags |= Async;
        next(); // for
        add(Role::ForLoopParts, forParts());
        add(Role::Body, element());
        Node* n = finish(m, Kind::ForElement);
        n->flags = flags;
        return n;
    }

    // The parenthesised header of a for loop or element.
    Node* forParts() {
        if (!is(Tok::LParen)) {
            error("Expected to find '('.");
            return nullptr;
        }
        std::size_t open = p_;
        next();
        Mark m = mark();
        Node* parts = nullptr;
        std::uint32_t flags = 0;
        Kw keyword = Kw::None;
        bool declared = false;
        while (isKw(Kw::Final) || isKw(Kw::Var) || isKw(Kw::Const) || isKw(Kw::Late)) {
            Kw w = tok().kw;
            if (w == Kw::Late)
                flags |= Late;
            else
                keyword = w, flags |= w == Kw::Final ? Final : w == Kw::Const ? Const : Var;
            declared = true;
            next();
        }
        if (declared && (keyword == Kw::Var || keyword == Kw::Final) && atPatternDeclaration()) {
            Node* pat = pattern(PatternContext::Declaration);
            if (isKw(Kw::In)) {
                next();
                add(Role::Pattern, pat);
                add(Role::Iterable, expression());
                parts = finish(m, Kind::ForEachPartsWithPattern);
                parts->keyword = keyword;
            } else {
                Mark dm{scratch_.size(), m.begin};
                add(Role::Pattern, pat);
                expect(Tok::Eq);
                add(Role::Expression, expression());
                Node* decl = finish(dm, Kind::PatternVariableDeclaration);
                decl->keyword = keyword;
                add(Role::Variables, decl);
                parts = forRest(m, Kind::ForPartsWithPattern);
            }
        } else if (declared || (startsTypedName() && !isKw(Kw::In, 1))) {
            Node* t = nullptr;
            std::size_t j = skipType(p_);
            if (j != kNone && isIdentAt(j)) t = type();
            Node* name = expectIdentifier();
            if (isKw(Kw::In)) {
                Mark dm{scratch_.size(), m.begin};
                add(Role::Type, t);
                add(Role::Name, name);
                Node* id = finish(dm, Kind::DeclaredIdentifier);
                id->keyword = keyword;
                id->flags = flags;
                next(); // in
                add(Role::LoopVariable, id);
                add(Role::Iterable, expression());
                parts = finish(m, Kind::ForEachPartsWithDeclaration);
            } else {
                add(Role::Variables, variableList(m.begin, flags, keyword, t, name));
                parts = forRest(m, Kind::ForPartsWithDeclarations);
            }
        } else {
            Node* init = is(Tok::Semicolon) ? nullptr : expression();
            if (init && isKw(Kw::In)) {
                next();
                add(Role::Identifier, init);
                add(Role::Iterable, expression());
                parts = finish(m, Kind::ForEachPartsWithIdentifier);
            } else {
                add(Role::Initializer, init);
                parts = forRest(m, Kind::ForPartsWithExpression);
            }
        }
        close(open, Tok::RParen);
        return parts;
    }

    // ; condition ; updaters
    Node* forRest(Mark m, Kind k) {
        expectSemicolon();
        if (!is(Tok::Semicolon)) add(Role::Condition, expression());
        expectSemicolon();
        while (!is(Tok::RParen) && !is(Tok::Eof)) {
            Node* u = expression();
            add(Role::Updater, u);
            if (!u || !eat(Tok::Comma)) break;
        }
        return finish(m, k);
    }

    Node* switchStatement(Mark m) {
        next(); // switch
        condition();
        if (!is(Tok::LBrace)) {
            error("Expected to find '{'.");
            return finish(m, Kind::SwitchStatement);
        }
        std::size_t open = p_;
        next();
        while (!is(Tok::RBrace) && !is(Tok::Eof)) {
            Mark cm = mark();
            while (isIdent() && kind(1) == Tok::Colon)
                add(Role::Label, label());
            Kind k;
            if (eatKw(Kw::Case)) {
                k = Kind::SwitchPatternCase;
                add(Role::GuardedPattern, guardedPattern());
            } else if (eatKw(Kw::Default)) {
                k = Kind::SwitchDefault;
            } else {
                scratch_.resize(cm.slot);
                if (startsOnlyDeclaration()) break;
                error("Expected to find 'case'.");
                std::size_t before = p_;
                statement();
                if (p_ == before) next();
                continue;
            }
            expect(Tok::Colon);
            statements(Tok::None);
            add(Role::Member, finish(cm, k));
        }
        close(open, Tok::RBrace);
        return finish(m, Kind::SwitchStatement);
    }

    Node* tryStatement(Mark m) {
        next(); // try
        add(Role::Body, block());
        while (isKw(Kw::On) || isKw(Kw::Catch)) {
            Mark cm = mark();
            if (eatKw(Kw::On)) add(Role::ExceptionType, type());
            if (eatKw(Kw::Catch)) {
                if (is(Tok::LParen)) {
                    std::size_t open = p_;
                    next();
                    Mark pm = mark();
                    add(Role::Name, expectIdentifier());
                    add(Role::ExceptionParameter, finish(pm, Kind::CatchClauseParameter));
                    if (eat(Tok::Comma)) {
                        Mark sm = mark();
                        add(Role::Name, expectIdentifier());
                        add(Role::StackTraceParameter, finish(sm, Kind::CatchClauseParameter));
                    }
                    close(open, Tok::RParen);
                } else {
                    error("Expected to find '('.");
                }
            }
            add(Role::Body, block());
            add(Role::Catch, finish(cm, Kind::CatchClause));
        }
        if (eatKw(Kw::Finally)) add(Role::FinallyBlock, block());
        return finish(m, Kind::TryStatement);
    }

    // ---- expressions

    Node* expression(bool cascades = true) {
        Deeper d(*this);
        if (!d.ok) return nullptr;
        if (isKw(Kw::Throw)) {
            Mark m = mark();
            next();
            add(Role::Expression, expression(cascades));
            return finish(m, Kind::ThrowExpression);
        }
        Node* lhs = conditional();
        if (!lhs) return nullptr;
        if (Tok op = eatAssignment(); op != Tok::None) {
            Mark m = markAt(lhs);
            add(Role::LeftHandSide, lhs);
            Node* rhs = expression(cascades);
            if (!rhs) error("Expected an expression.");
            add(Role::RightHandSide, rhs);
            Node* n = finish(m, Kind::AssignmentExpression);
            n->op = op;
            return n;
        }
        if (cascades && (is(Tok::DotDot) || is(Tok::QuestionDotDot))) return cascade(lhs);
        return lhs;
    }

    // An assignment operator, consumed; None, with nothing consumed, when the next tokens are none.
    Tok eatAssignment() {
        std::size_t count = 1;
        Tok op = gtOperator(&count);
        if (!isAssignment(op)) return Tok::None;
        for (std::size_t i = 0; i < count; ++i)
            next();
        return op;
    }

    Node* cascade(Node* target) {
        Mark m = markAt(target);
        add(Role::Target, target);
        while (is(Tok::DotDot) || is(Tok::QuestionDotDot)) {
            Tok op = kind();
            Mark sm = mark();
            next();
            Node* section = nullptr;
            if (is(Tok::LBracket)) {
                section = indexSuffix(sm, nullptr, op);
            } else {
                Node* name = memberName();
                if (!name) break;
                section = memberSuffix(sm, nullptr, op, name);
            }
            section->flags |= Cascade;
            section = selectors(section);
            if (Tok aop = eatAssignment(); aop != Tok::None) {
                Mark am = markAt(section);
                add(Role::LeftHandSide, section);
                add(Role::RightHandSide, expression(false));
                section = finish(am, Kind::AssignmentExpression);
                section->op = aop;
            }
            add(Role::Section, section);
        }
        return finish(m, Kind::CascadeExpression);
    }

    Node* conditional() {
        Node* c = binary(1);
        if (!c || !is(Tok::Question)) return c;
        Mark m = markAt(c);
        next();
        add(Role::Condition, c);
        add(Role::ThenExpression, expression(false));
        expect(Tok::Colon);
        add(Role::ElseExpression, expression(false));
        return finish(m, Kind::ConditionalExpression);
    }

    // A chain of operators of one level is a loop, not a nesting: a + b + c is as deep to parse as a + b.
    Node* binary(int minPrec) {
        Node* left = unary();
        if (!left) return nullptr;
        while (true) {
            if ((isKw(Kw::Is) || isKw(Kw::As)) && kRelational >= minPrec) {
                Mark m = markAt(left);
                bool isIs = isKw(Kw::Is);
                next();
                std::uint32_t flags = 0;
                if (isIs && is(Tok::Bang)) {
                    next();
                    flags |= Negated;
                }
                add(Role::Expression, left);
                bool outer = typeInExpression_;
                typeInExpression_ = true;
                add(Role::Type, type());
                typeInExpression_ = outer;
                left = finish(m, isIs ? Kind::IsExpression : Kind::AsExpression);
                left->flags = flags;
                continue;
            }
            std::size_t count = 1;
            Tok op = gtOperator(&count);
            int prec = precedence(op);
            if (prec == 0 || prec < minPrec) return left;
            Mark m = markAt(left);
            for (std::size_t i = 0; i < count; ++i)
                next();
            add(Role::LeftOperand, left);
            Node* right = binary(prec + 1);
            if (!right) error("Expected an expression.");
            add(Role::RightOperand, right);
            left = finish(m, Kind::BinaryExpression);
            left->op = op;
        }
    }

    bool startsExpression(std::size_t k) const {
        switch (kind(k)) {
        case Tok::Identifier:
            return !isKw(Kw::Is, k) && !isKw(Kw::As, k) && !isKw(Kw::In, k);
        case Tok::Int:
        case Tok::Double:
        case Tok::String:
        case Tok::StringHead:
        case Tok::LParen:
        case Tok::LBracket:
        case Tok::LBrace:
        case Tok::Bang:
        case Tok::Minus:
        case Tok::Tilde:
        case Tok::Lt:
        case Tok::PlusPlus:
        case Tok::MinusMinus:
        case Tok::Hash:
            return true;
        default:
            return false;
        }
    }

    bool atAwaitOperand() const { return startsExpression(1); }

    Node* unary() {
        Tok k = kind();
        if (k == Tok::Minus || k == Tok::Bang || k == Tok::Tilde || k == Tok::PlusPlus || k == Tok::MinusMinus) {
            // Only a run of operators (- - x) nests by itself; -(x) is as deep as its parentheses.
            const Tok after = kind(1);
            const bool run = after == Tok::Minus || after == Tok::Bang || after == Tok::Tilde ||
                             after == Tok::PlusPlus || after == Tok::MinusMinus || isKw(Kw::Await, 1);
            std::optional<Deeper> d;
            if (run) d.emplace(*this);
            if (d && !d->ok) return nullptr;
            Mark m = mark();
            next();
            Node* operand = unary();
            if (!operand) error("Expected an expression.");
            add(Role::Operand, operand);
            Node* n = finish(m, Kind::PrefixExpression);
            n->op = k;
            return n;
        }
        if (isKw(Kw::Await) && atAwaitOperand()) {
            Deeper d(*this);
            if (!d.ok) return nullptr;
            Mark m = mark();
            next();
            add(Role::Expression, unary());
            return finish(m, Kind::AwaitExpression);
        }
        Node* e = primary();
        return e ? selectors(e) : nullptr;
    }

    // Type arguments here start a generic call or reference, not a comparison.
    bool atTypeArgumentsInExpression() const {
        std::size_t j = skipTypeArguments(p_, 0);
        if (j == kNone) return false;
        switch (kindAt(j)) {
        case Tok::LParen:
        case Tok::Dot:
        case Tok::RParen:
        case Tok::RBracket:
        case Tok::RBrace:
        case Tok::Semicolon:
        case Tok::Comma:
        case Tok::Colon:
        case Tok::EqEq:
        case Tok::BangEq:
        case Tok::Eof:
        case Tok::QuestionDot:
        case Tok::InterpClose:
            return true;
        default:
            return false;
        }
    }

    // target.name, target?.name, ..name: a property, or a call when arguments follow.
    Node* memberSuffix(Mark m, Node* target, Tok op, Node* name) {
        add(Role::Target, target);
        bool typeArgs = is(Tok::Lt) && atTypeArgumentsInExpression();
        if (is(Tok::LParen) || (typeArgs && kindAt(skipTypeArguments(p_, 0)) == Tok::LParen)) {
            add(Role::MethodName, name);
            if (typeArgs) add(Role::TypeArguments, typeArguments());
            add(Role::ArgumentList, argumentList());
            Node* n = finish(m, Kind::MethodInvocation);
            n->op = op;
            return n;
        }
        if (target && target->kind == Kind::SimpleIdentifier && op == Tok::Dot) {
            scratch_.pop_back();
            add(Role::Prefix, target);
            add(Role::Identifier, name);
            return finish(m, Kind::PrefixedIdentifier);
        }
        add(Role::PropertyName, name);
        Node* n = finish(m, Kind::PropertyAccess);
        n->op = op;
        if (op == Tok::QuestionDot || op == Tok::QuestionDotDot) n->flags |= NullAware;
        return n;
    }

    Node* indexSuffix(Mark m, Node* target, Tok op) {
        add(Role::Target, target);
        std::size_t open = p_;
        next(); // [
        add(Role::Index, expression());
        close(open, Tok::RBracket);
        Node* n = finish(m, Kind::IndexExpression);
        n->op = op;
        if (op == Tok::Question || op == Tok::QuestionDotDot) n->flags |= NullAware;
        return n;
    }

    // Each link after the first nests the tree one deeper (a.b.c), so those count; the first is the expression's own
    // level, so that f(g(x)) costs one a call.
    Node* selectors(Node* e) {
        Chain chain(*this);
        bool first = true;
        while (true) {
            if (!first && !chain.grow()) return e;
            first = false;
            Mark m = markAt(e);
            switch (kind()) {
            case Tok::Dot:
            case Tok::QuestionDot: {
                Tok op = kind();
                next();
                Node* name = memberName();
                if (!name) return e;
                e = memberSuffix(m, e, op, name);
                break;
            }
            case Tok::LBracket:
                e = indexSuffix(m, e, Tok::None);
                break;
            case Tok::Question:
                if (kind(1) != Tok::LBracket || !adjacent(1) || !nullAwareIndex()) return e;
                next();
                e = indexSuffix(m, e, Tok::Question);
                break;
            case Tok::LParen:
                e = invocation(m, e, nullptr);
                break;
            case Tok::Lt: {
                if (!atTypeArgumentsInExpression()) return e;
                std::size_t after = skipTypeArguments(p_, 0);
                if (kindAt(after) == Tok::LParen) {
                    e = invocation(m, e, typeArguments());
                } else if (kindAt(after) == Tok::Dot && isWord(after - p_ + 1) && kindAt(after + 2) == Tok::LParen &&
                           (e->kind == Kind::SimpleIdentifier || e->kind == Kind::PrefixedIdentifier)) {
                    e = creation(m, e, Kw::None);
                } else {
                    add(Role::Function, e);
                    add(Role::TypeArguments, typeArguments());
                    e = finish(m, Kind::FunctionReference);
                }
                break;
            }
            case Tok::Bang:
            case Tok::PlusPlus:
            case Tok::MinusMinus: {
                Tok op = kind();
                next();
                add(Role::Operand, e);
                e = finish(m, Kind::PostfixExpression);
                e->op = op;
                if (op != Tok::Bang) return e;
                break;
            }
            default:
                return e;
            }
        }
    }

    // a?[ is an index unless it is the condition of a conditional expression whose branch is a list
    bool nullAwareIndex() const {
        std::size_t open = p_ + 1;
        std::size_t m = t_[open].match;
        if (!m) return true;
        // c ? [x] : y  has a ':' after the list at the same level
        return kindAt(m + 1) != Tok::Colon;
    }

    Node* invocation(Mark m, Node* callee, Node* typeArgs) {
        bool method = callee->kind == Kind::SimpleIdentifier;
        add(method ? Role::MethodName : Role::Function, callee);
        add(Role::TypeArguments, typeArgs);
        add(Role::ArgumentList, argumentList());
        return finish(m, method ? Kind::MethodInvocation : Kind::FunctionExpressionInvocation);
    }

    // Type[.name](args) after new or const, or Type<T>.name(args); `name` is the type read so far.
    Node* creation(Mark m, Node* name, Kw keyword) {
        Mark cm = markAt(name);
        Mark tm = markAt(name);
        if (name) {
            if (name->kind == Kind::PrefixedIdentifier) {
                // p.Type: split back into an import prefix and a name
                const Node* prefix = name->child(Role::Prefix);
                const Node* id = name->child(Role::Identifier);
                Mark pm = markAt(prefix);
                add(Role::Name, prefix);
                Node* pref = finish(pm, Kind::ImportPrefixReference);
                pref->end = id->begin;
                add(Role::Prefix, pref);
                add(Role::Name, id);
            } else {
                add(Role::Name, name);
            }
        }
        if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
        Node* t = finish(tm, Kind::NamedType);
        add(Role::Type, t);
        if (eat(Tok::Dot)) add(Role::Name, memberName());
        Node* ctor = finish(cm, Kind::ConstructorName);
        add(Role::ConstructorName, ctor);
        if (is(Tok::LParen))
            add(Role::ArgumentList, argumentList());
        else
            error("Expected to find '('.");
        Node* n = finish(m, Kind::InstanceCreationExpression);
        n->keyword = keyword;
        n->flags = keyword == Kw::Const ? Const : keyword == Kw::New ? New : 0u;
        return n;
    }

    Node* newOrConst() {
        Mark m = mark();
        Kw keyword = tok().kw;
        next();
        std::uint32_t flags = keyword == Kw::Const ? Const : New;
        if (keyword == Kw::Const) {
            Node* typeArgs = is(Tok::Lt) ? typeArguments() : nullptr;
            Node* lit = nullptr;
            if (is(Tok::LBracket))
                lit = listLiteral(m, typeArgs);
            else if (is(Tok::LBrace))
                lit = setOrMapLiteral(m, typeArgs);
            else if (!typeArgs && is(Tok::LParen))
                lit = parenthesized(m);
            if (lit) {
                lit->flags |= flags;
                lit->keyword = keyword;
                return lit;
            }
            if (typeArgs) {
                error("Expected to find '['.");
                add(Role::TypeArguments, typeArgs);
                return finish(m, Kind::ListLiteral);
            }
        }
        if (!isWord()) {
            error("Expected a type.");
            scratch_.resize(m.slot);
            return nullptr;
        }
        Node* name = identifier();
        if (is(Tok::Dot) && isWord(1) && kind(2) != Tok::LParen) {
            Mark pm = markAt(name);
            next();
            add(Role::Prefix, name);
            add(Role::Identifier, identifier());
            name = finish(pm, Kind::PrefixedIdentifier);
        }
        return creation(m, name, keyword);
    }

    // .name, .name(...) and .new(...): members of the type that the context expects.
    Node* dotShorthand(Mark m) {
        next(); // .
        const bool constructor = isKw(Kw::New);
        Node* name = identifier();
        bool typeArgs = is(Tok::Lt) && atTypeArgumentsInExpression();
        if (is(Tok::LParen) || (typeArgs && kindAt(skipTypeArguments(p_, 0)) == Tok::LParen)) {
            add(Role::MethodName, name);
            if (typeArgs) add(Role::TypeArguments, typeArguments());
            add(Role::ArgumentList, argumentList());
            return finish(m, constructor ? Kind::DotShorthandConstructorInvocation : Kind::DotShorthandInvocation);
        }
        add(Role::PropertyName, name);
        return finish(m, Kind::DotShorthandPropertyAccess);
    }

    Node* primary() {
        Mark m = mark();
        switch (kind()) {
        case Tok::Int:
            return integerLiteral();
        case Tok::Double:
            return doubleLiteral();
        case Tok::String:
        case Tok::StringHead:
            return stringLiteral();
        case Tok::Hash:
            return symbolLiteral();
        case Tok::LParen:
            return parenthesized(m);
        case Tok::LBracket:
            return listLiteral(m, nullptr);
        case Tok::LBrace:
            return setOrMapLiteral(m, nullptr);
        case Tok::Lt: {
            std::size_t j = skipTypeArguments(p_, 0);
            if (j != kNone && kindAt(j) == Tok::LBracket) return listLiteral(m, typeArguments());
            if (j != kNone && kindAt(j) == Tok::LBrace) return setOrMapLiteral(m, typeArguments());
            // <T>(T x) => x
            add(Role::TypeParameters, typeParameters());
            if (is(Tok::LParen)) add(Role::Parameters, formalParameters(false));
            add(Role::Body, functionBody(true, false));
            return finish(m, Kind::FunctionExpression);
        }
        case Tok::Identifier:
            break;
        case Tok::Dot:
            if (isWord(1)) return dotShorthand(m);
            error("Expected an expression.");
            return nullptr;
        default:
            error("Expected an expression.");
            return nullptr;
        }
        switch (tok().kw) {
        case Kw::True:
        case Kw::False: {
            bool v = isKw(Kw::True);
            Node* n = leaf(Kind::BooleanLiteral);
            n->value.boolValue = v;
            return n;
        }
        case Kw::Null:
            return leaf(Kind::NullLiteral);
        case Kw::This:
            return leaf(Kind::ThisExpression);
        case Kw::Super:
            return leaf(Kind::SuperExpression);
        case Kw::Rethrow:
            return leaf(Kind::RethrowExpression);
        case Kw::New:
        case Kw::Const:
            return newOrConst();
        case Kw::Switch:
            return switchExpression(m);
        case Kw::Throw: {
            next();
            add(Role::Expression, expression(false));
            return finish(m, Kind::ThrowExpression);
        }
        default:
            break;
        }
        if (!isIdent()) {
            error("Expected an expression.");
            return nullptr;
        }
        return identifier();
    }

    Node* parenthesized(Mark m) {
        std::size_t open = p_;
        std::size_t close = tok().match;
        if (close && atFunctionBody(close + 1)) {
            add(Role::Parameters, formalParameters(false));
            add(Role::Body, functionBody(true, false));
            return finish(m, Kind::FunctionExpression);
        }
        next();
        if (eat(Tok::RParen)) return finish(m, Kind::RecordLiteral);
        bool record = false;
        while (!is(Tok::RParen) && !is(Tok::Eof)) {
            Node* f = nullptr;
            if (isWord() && kind(1) == Tok::Colon) {
                record = true;
                Mark nm = mark();
                add(Role::Name, label());
                add(Role::Expression, expression());
                f = finish(nm, Kind::NamedExpression);
            } else {
                f = expression();
            }
            add(Role::Field, f);
            if (!f || !eat(Tok::Comma)) break;
            record = true;
        }
        this->close(open, Tok::RParen);
        if (!record && scratch_.size() == m.slot + 1) {
            scratch_.back().role = Role::Expression;
            return finish(m, Kind::ParenthesizedExpression);
        }
        return finish(m, Kind::RecordLiteral);
    }

    Node* listLiteral(Mark m, Node* typeArgs) {
        add(Role::TypeArguments, typeArgs);
        std::size_t open = p_;
        next();
        elements(Tok::RBracket);
        close(open, Tok::RBracket);
        return finish(m, Kind::ListLiteral);
    }

    Node* setOrMapLiteral(Mark m, Node* typeArgs) {
        add(Role::TypeArguments, typeArgs);
        std::size_t open = p_;
        next();
        elements(Tok::RBrace);
        close(open, Tok::RBrace);
        return finish(m, Kind::SetOrMapLiteral);
    }

    void elements(Tok end) {
        while (!is(end) && !is(Tok::Eof)) {
            Node* e = element(end == Tok::RBrace);
            add(Role::Element, e);
            if (!e || !eat(Tok::Comma)) break;
        }
    }

    // An element is as deep as its expression; only an if element, whose parts are elements again, nests by itself.
    Node* element(bool inBraces = true) {
        Mark m = mark();
        if (is(Tok::DotDotDot) || is(Tok::DotDotDotQuestion)) {
            bool nullAware = is(Tok::DotDotDotQuestion);
            next();
            add(Role::Expression, expression());
            Node* n = finish(m, Kind::SpreadElement);
            if (nullAware) n->flags |= NullAware;
            return n;
        }
        if (isKw(Kw::If) && kind(1) == Tok::LParen) {
            Deeper d(*this);
            if (!d.ok) return nullptr;
            ifHeader();
            add(Role::ThenElement, element(inBraces));
            if (eatKw(Kw::Else)) add(Role::ElseElement, element(inBraces));
            return finish(m, Kind::IfElement);
        }
        if ((isKw(Kw::For) && kind(1) == Tok::LParen) || (isKw(Kw::Await) && isKw(Kw::For, 1))) return forElement(m);
        std::uint32_t flags = 0;
        Node* key = nullptr;
        if (is(Tok::Question)) {
            next();
            Mark nm = mark();
            add(Role::Value, expression());
            key = finish(nm, Kind::NullAwareElement);
            flags |= NullAware;
            if (!inBraces || !is(Tok::Colon)) return key;
            key = const_cast<Node*>(key->child(Role::Value));
        } else {
            key = expression();
        }
        if (!key || !inBraces || !is(Tok::Colon)) return key;
        Mark em = markAt(key);
        if (flags) em.begin = m.begin;
        next();
        add(Role::Key, key);
        if (eat(Tok::Question)) flags |= NullAware;
        add(Role::Value, expression());
        Node* n = finish(em, Kind::MapLiteralEntry);
        n->flags = flags;
        return n;
    }

    Node* switchExpression(Mark m) {
        next(); // switch
        if (is(Tok::LParen)) {
            std::size_t open = p_;
            next();
            add(Role::Expression, expression());
            close(open, Tok::RParen);
        } else {
            error("Expected to find '('.");
        }
        if (!is(Tok::LBrace)) {
            error("Expected to find '{'.");
            return finish(m, Kind::SwitchExpression);
        }
        std::size_t open = p_;
        next();
        while (!is(Tok::RBrace) && !is(Tok::Eof)) {
            Mark cm = mark();
            std::size_t before = p_;
            add(Role::GuardedPattern, guardedPattern());
            if (p_ == before) {
                scratch_.resize(cm.slot);
                break;
            }
            expect(Tok::Arrow);
            add(Role::Expression, expression());
            add(Role::Case, finish(cm, Kind::SwitchExpressionCase));
            if (!eat(Tok::Comma)) break;
        }
        close(open, Tok::RBrace);
        return finish(m, Kind::SwitchExpression);
    }

    // ---- patterns

    Node* pattern(PatternContext ctx) {
        Deeper d(*this);
        if (!d.ok) return nullptr;
        return patternChain(ctx, Tok::BarBar, Kind::LogicalOrPattern, &Parser::logicalAndPattern);
    }

    Node* logicalAndPattern(PatternContext ctx) {
        return patternChain(ctx, Tok::AmpAmp, Kind::LogicalAndPattern, &Parser::relationalPattern);
    }

    // operand (op operand)*, nested to the left.
    Node* patternChain(PatternContext ctx, Tok op, Kind chain, Node* (Parser::*operand)(PatternContext)) {
        Node* left = (this->*operand)(ctx);
        while (left && is(op)) {
            Mark m = markAt(left);
            next();
            add(Role::LeftOperand, left);
            add(Role::RightOperand, (this->*operand)(ctx));
            left = finish(m, chain);
            left->op = op;
        }
        return left;
    }

    Node* relationalPattern(PatternContext ctx) {
        std::size_t count = 1;
        Tok op = gtOperator(&count);
        if (op == Tok::EqEq || op == Tok::BangEq || op == Tok::Lt || op == Tok::LtEq || op == Tok::Gt ||
            op == Tok::GtEq) {
            Mark m = mark();
            for (std::size_t i = 0; i < count; ++i)
                next();
            add(Role::Operand, binary(kBitOr));
            Node* n = finish(m, Kind::RelationalPattern);
            n->op = op;
            return n;
        }
        Node* p = primaryPattern(ctx);
        while (p) {
            Mark m = markAt(p);
            if (isKw(Kw::As)) {
                next();
                add(Role::Pattern, p);
                add(Role::Type, type());
                p = finish(m, Kind::CastPattern);
            } else if (is(Tok::Question) && !(kind(1) == Tok::LBracket && adjacent(1))) {
                next();
                add(Role::Pattern, p);
                p = finish(m, Kind::NullCheckPattern);
            } else if (is(Tok::Bang)) {
                next();
                add(Role::Pattern, p);
                p = finish(m, Kind::NullAssertPattern);
            } else {
                break;
            }
        }
        return p;
    }

    Node* variablePattern(Mark m, Kw keyword, Node* t, PatternContext ctx) {
        add(Role::Type, t);
        Node* name = expectIdentifier();
        bool wildcard = name && name->source() == u"_";
        add(Role::Name, name);
        Node* n = finish(m, wildcard ? Kind::WildcardPattern
                            : (ctx == PatternContext::Assignment && !t && keyword == Kw::None)
                                ? Kind::AssignedVariablePattern
                                : Kind::DeclaredVariablePattern);
        n->keyword = keyword;
        n->flags = keyword == Kw::Final ? Final : keyword == Kw::Var ? Var : 0u;
        return n;
    }

    bool isGuardWord(std::size_t i) const { return t_[i].kw == Kw::When || t_[i].kw == Kw::As; }

    Node* constantPattern(Mark m, Node* e) {
        add(Role::Expression, e);
        return finish(m, Kind::ConstantPattern);
    }

    Node* primaryPattern(PatternContext ctx) {
        Mark m = mark();
        if (isKw(Kw::Var) || isKw(Kw::Final)) {
            Kw keyword = tok().kw;
            next();
            Node* t = nullptr;
            std::size_t j = skipType(p_);
            // In `var x when ...` and `final x as ...` the name comes last: when and as are no names here.
            if (j != kNone && isIdentAt(j) && !isGuardWord(j)) t = type();
            return variablePattern(m, keyword, t, ctx);
        }
        if (is(Tok::LParen)) return recordPattern(m, ctx, nullptr, Kind::RecordPattern);
        if (is(Tok::LBracket) || is(Tok::LBrace) ||
            (is(Tok::Lt) &&
             (kindAt(skipTypeArguments(p_, 0)) == Tok::LBracket || kindAt(skipTypeArguments(p_, 0)) == Tok::LBrace))) {
            std::size_t j = is(Tok::Lt) ? skipTypeArguments(p_, 0) : p_;
            bool isList = kindAt(j) == Tok::LBracket;
            if (is(Tok::Lt)) add(Role::TypeArguments, typeArguments());
            return collectionPattern(m, ctx, isList);
        }
        if (isKw(Kw::Const)) return constantPattern(m, newOrConst());
        if (is(Tok::Minus) && (kind(1) == Tok::Int || kind(1) == Tok::Double)) return constantPattern(m, unary());
        if (is(Tok::Int) || is(Tok::Double) || atString() || isKw(Kw::True) || isKw(Kw::False) || isKw(Kw::Null) ||
            is(Tok::Hash))
            return constantPattern(m, primary());
        if (isIdent() || isKw(Kw::Void) || isKw(Kw::Function)) {
            std::size_t j = skipType(p_);
            if (j != kNone && isIdentAt(j) && !isGuardWord(j)) {
                Node* t = type();
                return variablePattern(m, Kw::None, t, ctx);
            }
            if (j != kNone && kindAt(j) == Tok::LParen && isIdent()) {
                Node* t = namedType();
                return recordPattern(m, ctx, t, Kind::ObjectPattern);
            }
            if (ctx != PatternContext::Matching || (text(tok()) == u"_" && kind(1) != Tok::Dot))
                return variablePattern(m, Kw::None, nullptr, ctx);
            // a constant: a name, possibly qualified
            Node* e = identifier();
            while (is(Tok::Dot) && isWord(1)) {
                Mark sm = markAt(e);
                next();
                e = memberSuffix(sm, e, Tok::Dot, identifier());
            }
            return constantPattern(m, e);
        }
        error("Expected a pattern.");
        return nullptr;
    }

    // ( fields ) of record and object patterns
    Node* recordPattern(Mark m, PatternContext ctx, Node* t, Kind k) {
        add(Role::Type, t);
        std::size_t open = p_;
        if (!eat(Tok::LParen)) {
            error("Expected to find '('.");
            return finish(m, k);
        }
        int count = 0;
        bool named = false;
        while (!is(Tok::RParen) && !is(Tok::Eof)) {
            Mark fm = mark();
            if (is(Tok::Colon) || (isWord() && kind(1) == Tok::Colon)) {
                named = true;
                Mark nm = mark();
                if (isWord()) add(Role::Name, identifier());
                next(); // :
                add(Role::Name, finish(nm, Kind::PatternFieldName));
            }
            std::size_t before = p_;
            Node* sub = pattern(ctx);
            add(Role::Pattern, sub);
            if (!sub && p_ == before && scratch_.size() == fm.slot) break;
            add(Role::Field, finish(fm, Kind::PatternField));
            ++count;
            if (!eat(Tok::Comma)) break;
            named = named || k == Kind::RecordPattern;
        }
        close(open, Tok::RParen);
        if (k == Kind::RecordPattern && count == 1 && !named) {
            // (p) without a comma is a parenthesised pattern
            const Node* field = scratch_.back().node;
            scratch_.pop_back();
            add(Role::Pattern, field->child(Role::Pattern));
            return finish(m, Kind::ParenthesizedPattern);
        }
        return finish(m, k);
    }

    Node* collectionPattern(Mark m, PatternContext ctx, bool isList) {
        Tok end = isList ? Tok::RBracket : Tok::RBrace;
        std::size_t open = p_;
        next();
        while (!is(end) && !is(Tok::Eof)) {
            Node* e = nullptr;
            if (is(Tok::DotDotDot)) {
                Mark rm = mark();
                next();
                if (!is(Tok::Comma) && !is(end)) add(Role::Pattern, pattern(ctx));
                e = finish(rm, Kind::RestPatternElement);
            } else if (isList) {
                e = pattern(ctx);
            } else {
                Mark em = mark();
                add(Role::Key, expression());
                expect(Tok::Colon);
                add(Role::Value, pattern(ctx));
                e = finish(em, Kind::MapPatternEntry);
            }
            add(Role::Element, e);
            if (!e || !eat(Tok::Comma)) break;
        }
        close(open, end);
        return finish(m, isList ? Kind::ListPattern : Kind::MapPattern);
    }

    Unit& u_;
    const char16_t* s_;
    std::vector<Token> t_;
    std::size_t p_ = 0;
    std::uint32_t lastEnd_ = 0;
    std::uint32_t lastErrorOffset_ = 0;
    std::vector<Slot> scratch_;
    int depth_ = 0;
    int maxDepth_;
    std::uintptr_t stackFloor_ = stackFloor();
    bool typeInExpression_ = false;
    std::size_t lastSkipped_ = kNone - 1;
};

std::shared_ptr<const Unit> parse(QString source, ParseOptions options) {
    auto unit = std::make_shared<Unit>(std::move(source));
    Parser parser(*unit, std::max(8, options.maxDepth));
    const Node* root = parser.compilationUnit();
    const_cast<Node*>(root)->value.unit = unit.get();
    unit->root_ = root;
    std::stable_sort(unit->tooDeep_.begin(), unit->tooDeep_.end());
    return unit;
}

} // namespace dart
