/*
 * Turns the tokens of an expression into syntax nodes by recursive descent, with a precedence loop
 * for binary operators. Control runs from expression through conditional, binary and unary to
 * primary, and selectors then wraps the primary in its member, index and call suffixes. A node is
 * built by taking a Mark, adding children to the shared scratch_ stack and calling finish; markAt
 * starts such a node around one already read, which is how left operands and targets get wrapped.
 * Null stands for an expression that could not be read or that nested too deep, so test a result
 * before using its fields.
 */
#include "script/parser/Parser.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace dart {

namespace {

// One-letter escapes and the characters they stand for, place by place.
constexpr std::u16string_view kEscapeLetters = u"nrtbfv";
// Must keep the order and length of kEscapeLetters, because decode finds a letter there and uses
// the same index here: 't' is at index 2, and so is the tab.
constexpr std::u16string_view kEscapedChars = u"\n\r\t\b\f\v";

// Returns 0 to 15 for a hexadecimal digit of either case and -1 for other characters, so callers
// test the sign before they use the value.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

// Gives the text that a string token stands for, with escapes resolved unless the string is raw.
// firstPart and lastPart tell whether the token carries the opening and closing quotes; a string
// without interpolation is both at once.
QString Parser::decode(const Token& t, bool firstPart, bool lastPart) {
    const bool raw = t.str & StrRaw;
    const auto [b, e] = stringContent(t, firstPart, lastPart);
    const QChar* base = reinterpret_cast<const QChar*>(source_);
    // Text that is raw or has no backslash is taken in one piece; the loop below is needed only
    // when there is something to unescape.
    if (raw || std::char_traits<char16_t>::find(source_ + b, e - b, u'\\') == nullptr) return QString(base + b, e - b);
    QString out;
    out.reserve(e - b);
    for (std::uint32_t i = b; i < e; ++i) {
        char16_t c = source_[i];
        // A backslash that is the last character of the text has nothing to escape and is kept as
        // it is, which also keeps the read of the next character inside the part.
        if (c != u'\\' || i + 1 >= e) {
            out.append(QChar(c));
            continue;
        }
        char16_t d = source_[++i];
        if (const auto k = kEscapeLetters.find(d); k != std::u16string_view::npos) {
            out.append(QChar(kEscapedChars[k]));
            continue;
        }
        switch (d) {
        case u'x':
            // Both escape helpers return the index of the last character they used, not the one
            // after it, because the loop's own ++i steps past it. For \x41 with the x at 10 the
            // result is 12.
            i = hexEscape(i, e, out);
            break;
        case u'u':
            i = unicodeEscape(i, e, out);
            break;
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

// Where a string part's text lies: inside its quotes, and for a triple-quoted string after a first line that holds
// only blanks.
std::pair<std::uint32_t, std::uint32_t> Parser::stringContent(const Token& t, bool firstPart, bool lastPart) const {
    const bool raw = t.str & StrRaw;
    const bool triple = t.str & StrTriple;
    std::uint32_t b = t.begin;
    std::uint32_t e = t.end;
    // A raw string has its r before the quote. For r'''a''' starting at 0 the text therefore
    // begins at 1 + 3 = 4, while 'a' begins at 1.
    if (firstPart) b += (raw ? 1 : 0) + (triple ? 3 : 1);
    // An unterminated string has no closing quotes, so nothing is cut from its end.
    if (lastPart && !(t.str & StrUnterminated)) e -= triple ? 3 : 1;
    // Keeps the range from turning inside out; the offsets are unsigned, so e - b in decode would
    // otherwise wrap to a huge length.
    if (e < b) e = b;
    if (firstPart && triple) {
        // q only scouts ahead. If something other than a line break follows the blanks, b stays
        // put and those blanks remain part of the text. A \r\n pair is tested before a lone \r so
        // that both characters are skipped together.
        std::uint32_t q = b;
        while (q < e && (source_[q] == u' ' || source_[q] == u'\t'))
            ++q;
        if (q < e && source_[q] == u'\n')
            b = q + 1;
        else if (q + 1 < e && source_[q] == u'\r' && source_[q + 1] == u'\n')
            b = q + 2;
        else if (q < e && source_[q] == u'\r')
            b = q + 1;
    }
    return {b, e};
}

// \xHH, with `i` at the x: appends the character and answers where the escape ends.
std::uint32_t Parser::hexEscape(std::uint32_t i, std::uint32_t e, QString& out) {
    int h1 = i + 1 < e ? hexValue(source_[i + 1]) : -1;
    int h2 = i + 2 < e ? hexValue(source_[i + 2]) : -1;
    // A bad or cut-off escape is reported at its backslash, i - 1. Returning i uses up only the x,
    // so the characters after it are then read as ordinary text.
    if (h1 < 0 || h2 < 0) {
        errorAt(i - 1, QStringLiteral("An escape sequence starting with '\\x' must be followed by 2 "
                                      "hexadecimal digits."));
        return i;
    }
    out.append(QChar(char16_t(h1 * 16 + h2)));
    return i + 2;
}

// \uHHHH or \u{H...}, with `i` at the u: appends the character and answers where the escape ends.
std::uint32_t Parser::unicodeEscape(std::uint32_t i, std::uint32_t e, QString& out) {
    char32_t v = 0;
    bool ok = true;
    std::uint32_t end = i;
    if (i + 1 < e && source_[i + 1] == u'{') {
        std::uint32_t q = i + 2;
        int digits = 0;
        // Reading stops at a seventh digit, which is enough to see that there are too many and
        // keeps v within 28 bits, so it cannot overflow however long the run is.
        while (q < e && hexValue(source_[q]) >= 0 && digits < 7) {
            v = v * 16 + char32_t(hexValue(source_[q]));
            ++q;
            ++digits;
        }
        ok = digits >= 1 && digits <= 6 && q < e && source_[q] == u'}' && v <= 0x10FFFF;
        end = q;
    } else {
        for (int k = 1; k <= 4 && ok; ++k) {
            int h = i + k < e ? hexValue(source_[i + k]) : -1;
            ok = h >= 0;
            // With a bad digit h is -1 and v becomes meaningless, but ok is already false, so the
            // loop stops and v is not used.
            v = v * 16 + char32_t(h);
        }
        end = i + 4;
    }
    if (!ok) {
        errorAt(i - 1, QStringLiteral("An escape sequence starting with '\\u' must be followed by 4 "
                                      "hexadecimal digits or from 1 to 6 digits between '{' and '}'."));
        return i;
    }
    // QString holds UTF-16, so a character above 0xFFFF takes two units: 0x1F600 is appended as
    // 0xD83D and 0xDE00.
    if (v > 0xFFFF) {
        out.append(QChar(QChar::highSurrogate(v)));
        out.append(QChar(QChar::lowSurrogate(v)));
    } else {
        out.append(QChar(char16_t(v)));
    }
    return end;
}

// Copies a number's characters without the underscores that may separate digits, since
// std::from_chars would stop at one: 1_000 becomes 1000. `skip` drops a prefix such as 0x. The
// narrowing to char relies on a number token holding only ASCII.
std::string Parser::digitsOf(const Token& t, std::uint32_t skip) const {
    std::string d;
    d.reserve(t.end - t.begin);
    for (std::uint32_t i = t.begin + skip; i < t.end; ++i)
        if (source_[i] != u'_') d.push_back(static_cast<char>(source_[i]));
    return d;
}

Node* Parser::integerLiteral() {
    const Token& t = tok();
    bool hex = t.end - t.begin > 2 && source_[t.begin] == u'0' &&
               (source_[t.begin + 1] == u'x' || source_[t.begin + 1] == u'X');
    // The 0x has to go because std::from_chars does not accept a prefix, even in base 16. The
    // digits are gathered before leaf is called, since leaf moves on to the next token.
    std::string d = digitsOf(t, hex ? 2 : 0);
    std::uint64_t v = 0;
    auto r = std::from_chars(d.data(), d.data() + d.size(), v, hex ? 16 : 10);
    // On overflow std::from_chars leaves v untouched, so without this line an oversized literal
    // would silently read as 0.
    if (r.ec != std::errc()) v = std::numeric_limits<std::uint64_t>::max();
    Node* n = leaf(Kind::IntegerLiteral);
    // 9223372036854775808 wraps to the smallest integer, which a unary minus keeps
    n->value.intValue = static_cast<std::int64_t>(v);
    return n;
}

Node* Parser::doubleLiteral() {
    std::string d = digitsOf(tok(), 0);
    double v = 0;
    auto r = std::from_chars(d.data(), d.data() + d.size(), v);
    // std::from_chars reports too large and too small with the same code and leaves v alone, so
    // the sign of the exponent decides: 1e-400 becomes 0.0 and 1e400 becomes infinity.
    if (r.ec == std::errc::result_out_of_range)
        v = d.find_first_of("eE") != std::string::npos && d[d.find_first_of("eE") + 1] == '-'
                ? 0.0
                : std::numeric_limits<double>::infinity();
    Node* n = leaf(Kind::DoubleLiteral);
    n->value.doubleValue = v;
    return n;
}

bool Parser::atString() const {
    return is(Tok::String) || is(Tok::StringHead);
}

// Makes a node from one string token. A token that is both first and last is a whole string and
// becomes a simple literal; otherwise it is a text piece of an interpolation.
Node* Parser::stringPart(bool first, bool last) {
    const Token& t = tok();
    Node* n = leaf(first && last ? Kind::SimpleStringLiteral : Kind::InterpolationString);
    // `t` was bound before leaf moved on, so it still refers to the string token here. The decoded
    // text is handed to unit_, and the node keeps what keepString returns.
    n->value.text = unit_.keepString(decode(t, first, last));
    if (t.str & StrRaw) n->flags |= Raw;
    if (t.str & StrTriple) n->flags |= Multiline;
    return n;
}

// Reads one string, with or without interpolation. Text pieces and interpolations alternate: 'a$b
// c${d}e' comes as a head, an InterpIdent, a middle piece, an opened expression with its close,
// and a tail.
Node* Parser::singleString() {
    if (is(Tok::String)) return stringPart(true, true);
    Mark m = mark();
    // Saved now because the flags of the whole string are set at the end, when the current token
    // is no longer the head.
    std::uint8_t str = tok().str;
    add(Role::Element, stringPart(true, false));
    while (true) {
        if (is(Tok::InterpIdent)) {
            Mark e = mark();
            const Token& t = tok();
            Node* id = unit_.newNode(t.kw == Kw::This ? Kind::ThisExpression : Kind::SimpleIdentifier);
            // The $ and the name are one token, so the identifier node is made by hand and starts
            // one character later, past the $. The enclosing InterpolationExpression, marked at
            // the token, still covers the $.
            id->begin = t.begin + 1;
            id->end = t.end;
            next();
            add(Role::Expression, id);
            add(Role::Element, finish(e, Kind::InterpolationExpression));
        } else if (is(Tok::InterpOpen)) {
            Mark e = mark();
            std::size_t open = pos_;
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

// Strings written side by side, as in 'a' 'b', are gathered under one AdjacentStrings node; a lone
// string is returned without that wrapper.
Node* Parser::stringLiteral() {
    Mark m = mark();
    Node* first = singleString();
    if (!atString()) return first;
    add(Role::Element, first);
    while (atString())
        add(Role::Element, singleString());
    return finish(m, Kind::AdjacentStrings);
}

Node* Parser::symbolLiteral() {
    Mark m = mark();
    next();
    if (isWord()) {
        add(Role::Component, identifier());
        // A dot is taken only when a word follows it, so a trailing dot is left for whoever reads
        // on.
        while (is(Tok::Dot) && isWord(1)) {
            next();
            add(Role::Component, identifier());
        }
    } else if (isUserOperator(kind()) || is(Tok::LBracket)) {
        // An operator may be spread over several tokens, and gtOperator writes their number to n.
        // The bracket operators are counted here instead: #[] has 2 tokens after the hash and #[]=
        // has 3.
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

// `cascades` says whether a .. after this expression may be taken here. It is false inside
// conditional branches and cascade sections, so in a ? b : c..d the cascade applies to the whole
// conditional, not to c.
Node* Parser::expression(bool cascades) {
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
        // The right side is a full expression again, which makes assignment group to the right: a
        // = b = c is a = (b = c). Passing `cascades` on lets a = b..c() cascade on b.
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
Tok Parser::eatAssignment() {
    std::size_t count = 1;
    // The operator is identified before anything is consumed, so a caller that gets None can go on
    // from the same token. `count` matters because one operator can span several tokens.
    Tok op = gtOperator(&count);
    if (!isAssignment(op)) return Tok::None;
    for (std::size_t i = 0; i < count; ++i)
        next();
    return op;
}

Node* Parser::cascade(Node* target) {
    Mark m = markAt(target);
    add(Role::Target, target);
    while (is(Tok::DotDot) || is(Tok::QuestionDotDot)) {
        Tok op = kind();
        Mark sm = mark();
        next();
        Node* section = nullptr;
        if (is(Tok::LBracket)) {
            // Sections are built with a null target, since they all act on the single target of
            // the cascade; the operator kept in the node tells .. from ?.. .
            section = indexSuffix(sm, nullptr, op);
        } else {
            Node* name = memberName();
            if (!name) break;
            section = memberSuffix(sm, nullptr, op, name);
        }
        // Flagged before selectors wraps it, so that in a..b.c the mark sits on the access to b,
        // where the cascade begins, and not on the outer access to c.
        section->flags |= Cascade;
        section = selectors(section);
        if (Tok aop = eatAssignment(); aop != Tok::None) {
            Mark am = markAt(section);
            add(Role::LeftHandSide, section);
            // Cascades are off here so that in a..b = c..d = e the second .. returns to this loop
            // and becomes another section of a, not a cascade on c.
            add(Role::RightHandSide, expression(false));
            section = finish(am, Kind::AssignmentExpression);
            section->op = aop;
        }
        add(Role::Section, section);
    }
    return finish(m, Kind::CascadeExpression);
}

Node* Parser::conditional() {
    // Level 1 admits every binary operator, because precedence gives 0 for a token that is not
    // one. Without a question mark the operand is returned unwrapped.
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
Node* Parser::binary(int minPrec) {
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
            // Tells the type parser that this type stands inside an expression. The previous value
            // is put back, not false, so that a type nested in another such type does not clear
            // the flag for the outer one.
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
        // Asking for a level one higher stops the right side from taking an operator of the same
        // level, so 1 - 2 - 3 becomes (1 - 2) - 3, while in 1 + 2 * 3 the right side takes 2 * 3.
        Node* right = binary(prec + 1);
        if (!right) error("Expected an expression.");
        add(Role::RightOperand, right);
        left = finish(m, Kind::BinaryExpression);
        left->op = op;
    }
}

// Looks only at the kind of the token k places ahead and consumes nothing. The words is, as and in
// are left out because after an operand they continue or end it.
bool Parser::startsExpression(std::size_t k) const {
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

// Decides whether await is an operator or a plain name, from the token after it: await x and await
// -x are awaits, while in await + 1 or await; no operand starts and the word goes on to primary.
bool Parser::atAwaitOperand() const {
    return startsExpression(1);
}

Node* Parser::unary() {
    Tok k = kind();
    if (k == Tok::Minus || k == Tok::Bang || k == Tok::Tilde || k == Tok::PlusPlus || k == Tok::MinusMinus) {
        // Only a run of operators (- - x) nests by itself; -(x) is as deep as its parentheses.
        const Tok after = kind(1);
        const bool run = after == Tok::Minus || after == Tok::Bang || after == Tok::Tilde || after == Tok::PlusPlus ||
                         after == Tok::MinusMinus || isKw(Kw::Await, 1);
        // The guard is optional so that it can be made only for a run and yet live until this call
        // returns, covering the recursive unary call below.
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
    // Suffixes are applied before control returns to a prefix operator, so -a.b is -(a.b).
    return e ? selectors(e) : nullptr;
}

// Type arguments here start a generic call or reference, not a comparison.
bool Parser::atTypeArgumentsInExpression() const {
    // skipTypeArguments looks ahead without consuming and gives the position after the closing
    // bracket, or kNone. The token there settles it: f<int>(x) is a generic call, while in a < b >
    // c a name follows and the bracket stays an operator.
    std::size_t j = skipTypeArguments(pos_, 0);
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
Node* Parser::memberSuffix(Mark m, Node* target, Tok op, Node* name) {
    add(Role::Target, target);
    bool typeArgs = is(Tok::Lt) && atTypeArgumentsInExpression();
    // Type arguments are read here only when a call follows. In a.b<int>; they stay unread, and
    // selectors later wraps the access in a FunctionReference.
    if (is(Tok::LParen) || (typeArgs && kindAt(skipTypeArguments(pos_, 0)) == Tok::LParen)) {
        add(Role::MethodName, name);
        if (typeArgs) add(Role::TypeArguments, typeArguments());
        add(Role::ArgumentList, argumentList());
        Node* n = finish(m, Kind::MethodInvocation);
        n->op = op;
        return n;
    }
    if (target && target->kind == Kind::SimpleIdentifier && op == Tok::Dot) {
        // The target was already pushed under Role::Target; it is taken off again so that the same
        // node can go in as the prefix. Only a plain a.b gets this form: a?.b and the outer step
        // of a.b.c are property accesses.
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

Node* Parser::indexSuffix(Mark m, Node* target, Tok op) {
    add(Role::Target, target);
    std::size_t open = pos_;
    next(); // [
    add(Role::Index, expression());
    close(open, Tok::RBracket);
    Node* n = finish(m, Kind::IndexExpression);
    n->op = op;
    // Two spellings are null-aware: ?[ arrives as Question and the cascade form as QuestionDotDot.
    // A plain index comes with None.
    if (op == Tok::Question || op == Tok::QuestionDotDot) n->flags |= NullAware;
    return n;
}

// Each link after the first nests the tree one deeper (a.b.c), so those count; the first is the expression's own
// level, so that f(g(x)) costs one a call.
Node* Parser::selectors(Node* e) {
    Chain chain(*this);
    bool first = true;
    while (true) {
        // When the chain may not grow any longer, the expression read so far is returned and the
        // remaining suffixes stay unread.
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
            // ?[ counts as an index only if both tokens are adjacent and nullAwareIndex agrees;
            // otherwise the question mark is left for conditional.
            if (kind(1) != Tok::LBracket || !adjacent(1) || !nullAwareIndex()) return e;
            next();
            e = indexSuffix(m, e, Tok::Question);
            break;
        case Tok::LParen:
            e = invocation(m, e, nullptr);
            break;
        case Tok::Lt: {
            if (!atTypeArgumentsInExpression()) return e;
            std::size_t after = skipTypeArguments(pos_, 0);
            if (kindAt(after) == Tok::LParen) {
                // Handles name<T>(...) once the lookahead has shown the parenthesis. In the next
                // branch the type arguments are deliberately not read, because creation reads them
                // itself, as for List<int>.filled(3, 0). isWord counts from the current token
                // while `after` is an absolute position, hence the subtraction.
                e = invocation(m, e, typeArguments());
            } else if (kindAt(after) == Tok::Dot && isWord(after - pos_ + 1) && kindAt(after + 2) == Tok::LParen &&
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
            // a! can be followed by more suffixes, as in a!.b, but ++ and -- end the chain.
            if (op != Tok::Bang) return e;
            break;
        }
        default:
            return e;
        }
    }
}

// a?[ is an index unless it is the condition of a conditional expression whose branch is a list
bool Parser::nullAwareIndex() const {
    std::size_t open = pos_ + 1;
    std::size_t m = tokens_[open].match;
    // A match of 0 means that the bracket has no partner; a closing bracket always comes after its
    // opener and so cannot be token 0.
    if (!m) return true;
    // c ? [x] : y  has a ':' after the list at the same level
    return kindAt(m + 1) != Tok::Colon;
}

Node* Parser::invocation(Mark m, Node* callee, Node* typeArgs) {
    // A bare name such as f(x) becomes a method invocation without a target; a callee like (f) or
    // a[0] becomes a function invocation. Calls of the form a.b(x) do not come here, since
    // memberSuffix reads their arguments.
    bool method = callee->kind == Kind::SimpleIdentifier;
    add(method ? Role::MethodName : Role::Function, callee);
    add(Role::TypeArguments, typeArgs);
    add(Role::ArgumentList, argumentList());
    return finish(m, method ? Kind::MethodInvocation : Kind::FunctionExpressionInvocation);
}

// Type[.name](args) after new or const, or Type<T>.name(args); `name` is the type read so far.
Node* Parser::creation(Mark m, Node* name, Kw keyword) {
    // Two marks at the same place serve two nested nodes: the type is finished first and then
    // becomes a child of the constructor name. The outer mark m may lie earlier, at new or const.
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
            // The parser is already past the type name here, so the end is set by hand: in p.Type
            // the prefix reaches up to the start of Type and includes the dot.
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
    // A creation without a keyword gets neither flag.
    n->flags = keyword == Kw::Const ? Const : keyword == Kw::New ? New : 0u;
    return n;
}

Node* Parser::newOrConst() {
    Mark m = mark();
    Kw keyword = tok().kw;
    next();
    std::uint32_t flags = keyword == Kw::Const ? Const : New;
    if (keyword == Kw::Const) {
        // const may introduce a literal as well as a constructor call. The literals are built from
        // the mark taken at const, so their range includes the keyword.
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
            // Type arguments without a bracket after them are kept in a list literal that has no
            // elements, so the caller still gets a node after the error.
            add(Role::TypeArguments, typeArgs);
            return finish(m, Kind::ListLiteral);
        }
    }
    if (!isWord()) {
        error("Expected a type.");
        // Drops whatever was pushed since the mark, so that an abandoned node leaves no children
        // behind for an enclosing one.
        scratch_.resize(m.slot);
        return nullptr;
    }
    Node* name = identifier();
    // In new a.b(...) the parenthesis right after b makes b the constructor name, and creation
    // reads it. With something else there, as in new p.T<int>() or new p.T.n(), the first two
    // words are taken as prefix and type.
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
Node* Parser::dotShorthand(Mark m) {
    next(); // .
    // Must be checked before identifier consumes the word. It matters only when arguments follow;
    // a bare .new becomes a property access.
    const bool constructor = isKw(Kw::New);
    Node* name = identifier();
    bool typeArgs = is(Tok::Lt) && atTypeArgumentsInExpression();
    if (is(Tok::LParen) || (typeArgs && kindAt(skipTypeArguments(pos_, 0)) == Tok::LParen)) {
        add(Role::MethodName, name);
        if (typeArgs) add(Role::TypeArguments, typeArguments());
        add(Role::ArgumentList, argumentList());
        return finish(m, constructor ? Kind::DotShorthandConstructorInvocation : Kind::DotShorthandInvocation);
    }
    add(Role::PropertyName, name);
    return finish(m, Kind::DotShorthandPropertyAccess);
}

Node* Parser::primary() {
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
        // A < at the start opens a typed list, a typed set or map, or a generic function. The
        // token after the matching bracket chooses, and only then are the brackets read, as type
        // arguments or as type parameters.
        std::size_t j = skipTypeArguments(pos_, 0);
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
    // Keywords reach this point as Identifier tokens with kw set, so they are sorted out here
    // before the word is accepted as a name.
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

Node* Parser::parenthesized(Mark m) {
    std::size_t open = pos_;
    std::size_t close = tok().match;
    // A function is recognised by what follows the matching parenthesis, before anything is
    // consumed, so the contents are read only once, either as parameters or as fields.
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
        // A comma makes a record even with one field: (a,) is a record and (a) is not. A named
        // field such as (x: 1) is enough as well, and () was returned above as an empty record.
        record = true;
    }
    this->close(open, Tok::RParen);
    if (!record && scratch_.size() == m.slot + 1) {
        // The single child was pushed as a field before it was known that this is no record, so
        // its role is changed in place. The size test ensures that exactly one child lies above
        // the mark.
        scratch_.back().role = Role::Expression;
        return finish(m, Kind::ParenthesizedExpression);
    }
    return finish(m, Kind::RecordLiteral);
}

Node* Parser::listLiteral(Mark m, Node* typeArgs) {
    add(Role::TypeArguments, typeArgs);
    std::size_t open = pos_;
    next();
    elements(Tok::RBracket);
    close(open, Tok::RBracket);
    return finish(m, Kind::ListLiteral);
}

Node* Parser::setOrMapLiteral(Mark m, Node* typeArgs) {
    add(Role::TypeArguments, typeArgs);
    std::size_t open = pos_;
    next();
    elements(Tok::RBrace);
    close(open, Tok::RBrace);
    return finish(m, Kind::SetOrMapLiteral);
}

void Parser::elements(Tok end) {
    while (!is(end) && !is(Tok::Eof)) {
        Node* e = element(end == Tok::RBrace);
        add(Role::Element, e);
        // A comma right before the closing token is accepted, because the loop condition then ends
        // the loop. A failed element or a missing comma also stops it, and the caller goes on to
        // the closing bracket.
        if (!e || !eat(Tok::Comma)) break;
    }
}

// An element is as deep as its expression; only an if element, whose parts are elements again, nests by itself.
Node* Parser::element(bool inBraces) {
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
        // ?x alone is a complete element. With a colon after it inside braces it is the key of an
        // entry instead, so the expression is taken back out of the wrapper and the mark is kept
        // as a flag.
        if (!inBraces || !is(Tok::Colon)) return key;
        key = const_cast<Node*>(key->child(Role::Value));
    } else {
        key = expression();
    }
    if (!key || !inBraces || !is(Tok::Colon)) return key;
    Mark em = markAt(key);
    // The entry would otherwise start at the key expression; moving its start back makes the range
    // of ?k: v include the question mark.
    if (flags) em.begin = m.begin;
    next();
    add(Role::Key, key);
    if (eat(Tok::Question)) flags |= NullAware;
    add(Role::Value, expression());
    Node* n = finish(em, Kind::MapLiteralEntry);
    n->flags = flags;
    return n;
}

Node* Parser::switchExpression(Mark m) {
    next(); // switch
    if (is(Tok::LParen)) {
        std::size_t open = pos_;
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
    std::size_t open = pos_;
    next();
    while (!is(Tok::RBrace) && !is(Tok::Eof)) {
        Mark cm = mark();
        std::size_t before = pos_;
        add(Role::GuardedPattern, guardedPattern());
        // A pattern that consumed nothing would keep this loop on the same token forever. Whatever
        // was pushed for the case is dropped first, so that it does not end up as a child of the
        // switch.
        if (pos_ == before) {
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

} // namespace dart
