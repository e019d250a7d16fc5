/*
 * Turns a unit's UTF-16 source into a flat token list in one left-to-right pass, then pairs the
 * brackets in a second pass over the tokens. The loop in code() skips blanks and comments and
 * picks a reader by the next character; the readers share pos_, move it past what they consume and
 * append to tokens_. Nested strings need no recursion: at '${' stringBody() emits the text so far,
 * pushes an entry on interps_ and returns to code(), and the matching '}' in bracket() pops that
 * entry and resumes the string. Problems are reported to the unit and reading goes on, so broken
 * input still yields tokens.
 */
#include "script/parser/Lexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace dart {

namespace {

// ASCII only: any other letter outside strings and comments ends up in unexpected(). '$' counts as
// an identifier character here, so the string code has to exclude it itself.
bool isIdentStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
}
bool isIdentPart(char16_t c) {
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isHex(char16_t c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

struct KwEntry {
    const char* text;
    Kw kw;
};

// Built and sorted at compile time by insertion sort, so DART_KEYWORDS may list its words in any
// order.
constexpr auto kKeywords = [] {
    std::array<KwEntry, 0
#define DART_KW_COUNT(name, text) +1
               DART_KEYWORDS(DART_KW_COUNT)
#undef DART_KW_COUNT
               >
        a{{
#define DART_KW_ENTRY(name, text) {text, Kw::name},
            DART_KEYWORDS(DART_KW_ENTRY)
#undef DART_KW_ENTRY
        }};
    // sort by text so lookups can bisect
    for (std::size_t i = 1; i < a.size(); ++i)
        for (std::size_t j = i; j > 0; --j) {
            const char* x = a[j - 1].text;
            const char* y = a[j].text;
            // Stops at the first difference or at the end of x. A word that is a prefix of another
            // sorts first, because its terminating 0 is the smaller byte.
            while (*x && *x == *y) {
                ++x;
                ++y;
            }
            // Compares as unsigned char, as compareWord() does; the bisection in keywordOf()
            // relies on both using the same order.
            if (static_cast<unsigned char>(*x) <= static_cast<unsigned char>(*y)) break;
            std::swap(a[j - 1], a[j]);
        }
    return a;
}();

// Orders the n characters at s, which need no terminator, against the 0-terminated t: negative, 0
// or positive. "int" against "in" meets the terminator at i = 2 and gives 1; "in" against "int"
// runs out of s with t[2] = 't' and gives -1.
int compareWord(const char16_t* s, std::uint32_t n, const char* t) {
    for (std::uint32_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(t[i]);
        if (c == 0) return 1;
        if (s[i] != c) return s[i] < c ? -1 : 1;
    }
    return t[n] == 0 ? 0 : -1;
}

// Which reader takes a token that starts with an ASCII character other than a letter, digit or quote.
enum class Punctuation : std::uint8_t { none, bracket, dotOrQuestion, operatorChar };

// Characters not listed below keep Punctuation::none, the zero value. The table covers ASCII only,
// so code() checks the range before indexing.
constexpr std::array<Punctuation, 128> kPunctuation = [] {
    std::array<Punctuation, 128> kinds{};
    for (char c : std::string_view("()[]{};,:@#"))
        kinds[std::size_t(c)] = Punctuation::bracket;
    for (char c : std::string_view(".?"))
        kinds[std::size_t(c)] = Punctuation::dotOrQuestion;
    for (char c : std::string_view("=!<>+-*/%^~&|"))
        kinds[std::size_t(c)] = Punctuation::operatorChar;
    return kinds;
}();

} // namespace

Kw keywordOf(const char16_t* s, std::uint32_t n) {
    // Rejects most lengths without a search. A keyword shorter than 2 or longer than 10 characters
    // would not be found, so these limits must be widened if one is added to the list.
    if (n < 2 || n > 10) return Kw::None;
    std::size_t lo = 1, hi = kKeywords.size(); // entry 0 is the empty text of Kw::None
    // The candidates are the half-open range [lo, hi), so hi = mid drops mid as well.
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        int c = compareWord(s, n, kKeywords[mid].text);
        if (c == 0) return kKeywords[mid].kw;
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return Kw::None;
}

// Keeps a bare pointer into the unit's text, which must stay alive and unchanged until run() is
// done. Offsets in tokens and errors count UTF-16 code units.
Lexer::Lexer(Unit& unit, int maxDepth)
    : unit_(unit)
    , source_(reinterpret_cast<const char16_t*>(unit.source().utf16()))
    , size_(static_cast<std::uint32_t>(unit.source().size()))
    , maxDepth_(maxDepth) {}

void Lexer::emit(Tok kind, std::uint32_t begin, std::uint32_t end, std::uint8_t str) {
    Token t;
    t.kind = kind;
    t.begin = begin;
    t.end = end;
    t.str = str;
    tokens_.push_back(t);
}

void Lexer::error(std::uint32_t at, const char* message) {
    unit_.addError(at, QString::fromLatin1(message));
}

// Meant for one call per Lexer: pos_ is not reset and the token list is moved out at the end.
std::vector<Token> Lexer::run() {
    // A starting guess of one token per four characters; 4000 characters reserve 1016 slots, and
    // the vector still grows if that is too few.
    tokens_.reserve(size_ / 4 + 16);
    // A script tag counts only at offset 0; elsewhere '#!' is read as ordinary punctuation. The
    // token stops before the newline.
    if (size_ >= 2 && source_[0] == u'#' && source_[1] == u'!') {
        while (pos_ < size_ && source_[pos_] != u'\n')
            ++pos_;
        emit(Tok::ScriptTag, 0, pos_);
    }
    code();
    // An entry left here means the source ended inside a '${' whose brace was not closed.
    if (!interps_.empty()) error(size_, "Unterminated string interpolation.");
    emit(Tok::Eof, size_, size_);
    matchBrackets();
    return std::move(tokens_);
}

// Links partners by token index, so tokens must not be inserted or removed afterwards without
// adjusting match.
void Lexer::matchBrackets() {
    std::vector<std::uint32_t> open;
    auto closes = [](Tok o, Tok c) {
        return (o == Tok::LParen && c == Tok::RParen) || (o == Tok::LBracket && c == Tok::RBracket) ||
               (o == Tok::LBrace && c == Tok::RBrace) || (o == Tok::InterpOpen && c == Tok::InterpClose);
    };
    for (std::uint32_t i = 0; i < tokens_.size(); ++i) {
        Tok k = tokens_[i].kind;
        if (k == Tok::LParen || k == Tok::LBracket || k == Tok::LBrace || k == Tok::InterpOpen) {
            open.push_back(i);
        } else if (k == Tok::RParen || k == Tok::RBracket || k == Tok::RBrace || k == Tok::InterpClose) {
            // look only a few levels down so that hostile input stays linear
            auto last = open.size() > 8 ? open.rbegin() + 8 : open.rend();
            auto it = std::find_if(open.rbegin(), last, [&](std::uint32_t o) { return closes(tokens_[o].kind, k); });
            // A closer without a partner in reach is ignored and leaves the open brackets as they
            // were.
            if (it == last) continue;
            std::uint32_t o = *it;
            // base() points one past the element found, hence the -1. Openers above it are dropped
            // unmatched: in "( [ )" the ')' pairs with '(' and the '[' gets no partner.
            open.erase(it.base() - 1, open.end());
            tokens_[o].match = i;
            tokens_[i].match = o;
        }
    }
}

// Skips a comment at pos_ and returns true, or returns false without moving. The caller must
// ensure pos_ < size_. A line comment leaves its newline for skipSpaceAndComments().
bool Lexer::comment() {
    if (source_[pos_] != u'/') return false;
    char16_t c = at(pos_ + 1);
    if (c == u'/') {
        while (pos_ < size_ && source_[pos_] != u'\n')
            ++pos_;
        return true;
    }
    if (c != u'*') return false;
    std::uint32_t start = pos_;
    pos_ += 2;
    int depth = 1;
    while (pos_ < size_ && depth > 0) {
        if (source_[pos_] == u'*' && at(pos_ + 1) == u'/') {
            --depth;
            pos_ += 2;
        } else if (source_[pos_] == u'/' && at(pos_ + 1) == u'*') {
            ++depth;
            pos_ += 2;
        } else {
            ++pos_;
        }
    }
    if (depth > 0) error(start, "Unterminated multi-line comment.");
    return true;
}

void Lexer::identifier(std::uint32_t start) {
    while (pos_ < size_ && isIdentPart(source_[pos_]))
        ++pos_;
    Token t;
    t.kind = Tok::Identifier;
    t.begin = start;
    t.end = pos_;
    // A keyword keeps the kind Identifier and is told apart by kw alone.
    t.kw = keywordOf(source_ + start, pos_ - start);
    tokens_.push_back(t);
}

void Lexer::number(std::uint32_t start) {
    // Reads a run of digits with '_' separators, which must stand between two accepted digits.
    // "1__000" is one number, while "1_" stops before the underscore, which then starts an
    // identifier. The start check keeps the look back inside the current run.
    auto digits = [&](bool (*accept)(char16_t)) {
        while (pos_ < size_) {
            if (accept(source_[pos_])) {
                ++pos_;
            } else if (source_[pos_] == u'_') {
                std::uint32_t q = pos_;
                while (q < size_ && source_[q] == u'_')
                    ++q;
                if (q < size_ && accept(source_[q]) && pos_ > start && accept(source_[pos_ - 1]))
                    pos_ = q;
                else
                    break;
            } else {
                break;
            }
        }
    };
    // Needs a hex digit after the x; otherwise "0x" becomes the Int "0" followed by the identifier
    // "x".
    if (source_[pos_] == u'0' && (at(pos_ + 1) == u'x' || at(pos_ + 1) == u'X') && isHex(at(pos_ + 2))) {
        pos_ += 2;
        start = pos_;
        digits(isHex);
        // start was moved past the prefix for digits(), so 2 is taken off again: "0x1F" at offset
        // 0 gives the token 0 to 4.
        emit(Tok::Int, start - 2, pos_);
        return;
    }
    bool isDouble = false;
    digits(isDigit);
    // The dot belongs to the number only if a digit follows, so "1.abs" and "1..x" leave it to
    // dotOrQuestion(). For ".5" the integer part above is simply empty.
    if (at(pos_) == u'.' && isDigit(at(pos_ + 1))) {
        isDouble = true;
        ++pos_;
        std::uint32_t fracStart = pos_;
        // digits() sees start by reference, so it is lent the start of the fraction and then
        // restored for emit(). The exponent below does the same.
        std::swap(start, fracStart);
        digits(isDigit);
        std::swap(start, fracStart);
    }
    char16_t e = at(pos_);
    if (e == u'e' || e == u'E') {
        // Looks ahead with q and moves pos_ only once a digit is certain: "1e+" yields Int "1",
        // identifier "e" and Plus.
        std::uint32_t q = pos_ + 1;
        if (at(q) == u'+' || at(q) == u'-') ++q;
        if (isDigit(at(q))) {
            isDouble = true;
            pos_ = q;
            std::uint32_t expStart = pos_;
            std::swap(start, expStart);
            digits(isDigit);
            std::swap(start, expStart);
        }
    }
    emit(isDouble ? Tok::Double : Tok::Int, start, pos_);
}

// Reads string text from pos_ up to the closing quote, an interpolation or an error. first is true
// just after the opening quotes and false when a string resumes after its '${...}'.
void Lexer::stringBody(std::uint8_t str, bool first) {
    const char16_t quote = (str & StrDouble) ? u'"' : u'\'';
    const bool raw = str & StrRaw;
    const bool triple = str & StrTriple;
    std::uint32_t partStart = pos_;
    const std::uint32_t opening = first ? pos_ - (triple ? 3 : 1) - (raw ? 1 : 0) : pos_;
    // Emits the text since partStart, its kind chosen by whether it opens and closes the string.
    // 'a$b c' gives StringHead 0 to 2, InterpIdent 2 to 4 and StringTail 4 to 7, quotes included.
    // first is captured by reference, so clearing it below affects later parts.
    auto part = [&](bool closing, std::uint32_t end, std::uint8_t extra = 0) {
        Tok kind = first ? (closing ? Tok::String : Tok::StringHead) : (closing ? Tok::StringTail : Tok::StringMid);
        // the opening quote belongs to the first part
        std::uint32_t begin = partStart;
        if (first) begin = partStart - (triple ? 3 : 1) - (raw ? 1 : 0);
        emit(kind, begin, end, str | extra);
    };
    while (true) {
        if (pos_ >= size_) {
            error(opening, "Unterminated string literal.");
            part(true, size_, StrUnterminated);
            return;
        }
        char16_t c = source_[pos_];
        if (c == u'\\' && !raw) {
            // Passes the escaped character too, so that \' does not close the string and \$ does
            // not interpolate. A backslash at the very end moves by 1 to keep pos_ within size_.
            pos_ += (pos_ + 1 < size_) ? 2 : 1;
        } else if (c == quote) {
            if (closesString(quote, triple)) {
                part(true, pos_);
                return;
            }
        } else if ((c == u'\n' || c == u'\r') && !triple) {
            // pos_ stays on the line break, so code() resumes there and a missing quote does not
            // swallow the following lines.
            error(opening, "Unterminated string literal.");
            part(true, pos_, StrUnterminated);
            return;
        } else if (c == u'$' && !raw) {
            char16_t d = at(pos_ + 1);
            if (d == u'{') {
                // After a refusal the loop goes on in the same part, and what follows the '${' is
                // read as plain string text.
                if (skipsTooDeepInterpolation()) continue;
                part(false, pos_);
                openInterpolation(str);
                return;
            }
            // The '$' test is needed because isIdentStart() accepts it; "$$" is thus an error at
            // the first '$', which stays in the text.
            if (isIdentStart(d) && d != u'$') {
                part(false, pos_);
                interpolatedIdentifier();
                partStart = pos_;
                first = false;
                continue;
            }
            error(pos_, "A '$' in a string must be followed by an identifier or '{'.");
            ++pos_;
        } else {
            ++pos_;
        }
    }
}

// At a quote of the string's own kind: true, past the quotes, if they close the string.
bool Lexer::closesString(char16_t quote, bool triple) {
    if (!triple) {
        ++pos_;
        return true;
    }
    // Fewer than three quotes in a triple-quoted string are content, passed one at a time.
    if (at(pos_ + 1) == quote && at(pos_ + 2) == quote) {
        pos_ += 3;
        return true;
    }
    ++pos_;
    return false;
}

// A '${' nested deeper than allowed is reported and skipped; true if this one was.
bool Lexer::skipsTooDeepInterpolation() {
    // interps_ holds the interpolations now open, so with maxDepth_ 2 the third nested '${' is
    // refused.
    if (static_cast<int>(interps_.size()) < maxDepth_) return false;
    unit_.markTooDeep(pos_, maxDepth_);
    error(pos_, "Nesting too deep.");
    pos_ += 2;
    return true;
}

// '${': the code inside is read as code until its closing brace.
void Lexer::openInterpolation(std::uint8_t str) {
    emit(Tok::InterpOpen, pos_, pos_ + 2);
    pos_ += 2;
    // Saves the string's flags so that it can resume with the same quotes, and starts its count of
    // ordinary open braces at 0.
    interps_.push_back({str, 0});
}

// '$name': one token for the identifier, and the string goes on after it.
void Lexer::interpolatedIdentifier() {
    std::uint32_t id = pos_ + 1;
    std::uint32_t q = id;
    // Stops at '$' so that '$a$b' holds two names; stringBody() puts an empty StringMid between
    // them.
    while (q < size_ && isIdentPart(source_[q]) && source_[q] != u'$')
        ++q;
    Token t;
    t.kind = Tok::InterpIdent;
    t.begin = pos_;
    t.end = q;
    t.kw = keywordOf(source_ + id, q - id);
    tokens_.push_back(t);
    pos_ = q;
}

// Runs until the source ends. Each turn consumes at least one character, which new branches must
// keep up or the loop would hang.
void Lexer::code() {
    while (true) {
        skipSpaceAndComments();
        if (pos_ >= size_) return;
        const std::uint32_t start = pos_;
        if (word(start)) continue;
        const char16_t c = source_[pos_];
        // An r here opens a raw string: word() leaves only that to the string reader.
        if (c == u'\'' || c == u'"' || c == u'r') {
            stringAt(start);
            continue;
        }
        // Must come before the table lookup, which would send the '.' of ".5" to dotOrQuestion().
        if (isDigit(c) || (c == u'.' && isDigit(at(pos_ + 1)))) {
            number(start);
            continue;
        }
        switch (c < kPunctuation.size() ? kPunctuation[c] : Punctuation::none) {
        case Punctuation::bracket:
            bracket(start);
            break;
        case Punctuation::dotOrQuestion:
            dotOrQuestion(start);
            break;
        case Punctuation::operatorChar:
            operatorAt(start);
            break;
        case Punctuation::none:
            unexpected(start);
            break;
        }
    }
}

void Lexer::skipSpaceAndComments() {
    while (pos_ < size_) {
        char16_t c = source_[pos_];
        // 0xFEFF, the byte order mark, is treated as blank wherever it occurs between tokens.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0xFEFF || c == u'\f' || c == u'\v')
            ++pos_;
        else if (!comment())
            break;
    }
}

// Expects pos_ to equal start. It moves pos_, so callers must finish their lookahead first.
void Lexer::op(Tok kind, std::uint32_t start, std::uint32_t len) {
    pos_ += len;
    emit(kind, start, pos_);
}

// An identifier or keyword; an r that opens a raw string is left to stringAt().
bool Lexer::word(std::uint32_t start) {
    const char16_t c = source_[pos_];
    if (!isIdentStart(c) || (c == u'r' && (at(pos_ + 1) == u'\'' || at(pos_ + 1) == u'"'))) return false;
    identifier(start);
    return true;
}

void Lexer::stringAt(std::uint32_t start) {
    // Skipping the r first lets start != pos_ mark the string as raw below. r"""x""" sets StrRaw,
    // StrDouble and StrTriple and begins its text at start + 4.
    if (source_[pos_] == u'r') ++pos_;
    const char16_t c = source_[pos_];
    std::uint8_t str = (c == u'"' ? StrDouble : 0) | (start != pos_ ? StrRaw : 0);
    // Two quotes alone are an empty string: pos_ then moves past the first, and stringBody()
    // closes at the second.
    if (at(pos_ + 1) == c && at(pos_ + 2) == c) {
        str |= StrTriple;
        pos_ += 3;
    } else {
        ++pos_;
    }
    stringBody(str, true);
}

// Brackets and separators; a closing brace may end an interpolation and go on with its string.
void Lexer::bracket(std::uint32_t start) {
    switch (source_[pos_]) {
    case u'(':
        op(Tok::LParen, start, 1);
        return;
    case u')':
        op(Tok::RParen, start, 1);
        return;
    case u'[':
        op(Tok::LBracket, start, 1);
        return;
    case u']':
        op(Tok::RBracket, start, 1);
        return;
    case u'{':
        // Counts braces opened inside the interpolation so that its own end is recognised. In '${
        // {} }' the first '}' lowers the count from 1 to 0, and the second finds 0 and closes it.
        if (!interps_.empty()) ++interps_.back().braces;
        op(Tok::LBrace, start, 1);
        return;
    case u'}':
        if (!interps_.empty() && interps_.back().braces == 0) {
            op(Tok::InterpClose, start, 1);
            // Copied before pop_back() destroys the entry. The pop must precede stringBody(), or a
            // later '${' in the same string would count as nested in this one.
            std::uint8_t str = interps_.back().str;
            interps_.pop_back();
            stringBody(str, false);
            return;
        }
        if (!interps_.empty()) --interps_.back().braces;
        op(Tok::RBrace, start, 1);
        return;
    case u';':
        op(Tok::Semicolon, start, 1);
        return;
    case u',':
        op(Tok::Comma, start, 1);
        return;
    case u':':
        op(Tok::Colon, start, 1);
        return;
    case u'@':
        op(Tok::At, start, 1);
        return;
    case u'#':
        op(Tok::Hash, start, 1);
        return;
    }
}

void Lexer::dotOrQuestion(std::uint32_t start) {
    auto next = [&](std::uint32_t k) { return at(pos_ + k); };
    switch (source_[pos_]) {
    case u'.':
        // Longer forms are tested first here and below, since ".." would otherwise match the start
        // of "...".
        if (next(1) == u'.' && next(2) == u'.')
            op(next(3) == u'?' ? Tok::DotDotDotQuestion : Tok::DotDotDot, start, next(3) == u'?' ? 4 : 3);
        else if (next(1) == u'.')
            op(Tok::DotDot, start, 2);
        else
            op(Tok::Dot, start, 1);
        return;
    case u'?':
        // "?." followed by a digit is split, so that in "a?.5:1" the '?' stands alone and ".5" is
        // read as a number.
        if (next(1) == u'.' && next(2) == u'.')
            op(Tok::QuestionDotDot, start, 3);
        else if (next(1) == u'.' && !isDigit(next(2)))
            op(Tok::QuestionDot, start, 2);
        else if (next(1) == u'?')
            next(2) == u'=' ? op(Tok::QuestionQuestionEq, start, 3) : op(Tok::QuestionQuestion, start, 2);
        else
            op(Tok::Question, start, 1);
        return;
    }
}

// The operators; the parser joins >> >= >>= >>> itself, so that type arguments can close.
void Lexer::operatorAt(std::uint32_t start) {
    auto next = [&](std::uint32_t k) { return at(pos_ + k); };
    // One character, or that character and '=' after it.
    auto withEq = [&](Tok plain, Tok eq) { next(1) == u'=' ? op(eq, start, 2) : op(plain, start, 1); };
    // One character, itself doubled, or either with '=' after it.
    auto doubled = [&](Tok plain, Tok eq, Tok two, Tok twoEq) {
        if (next(1) == source_[pos_])
            next(2) == u'=' ? op(twoEq, start, 3) : op(two, start, 2);
        else
            withEq(plain, eq);
    };
    switch (source_[pos_]) {
    case u'=':
        if (next(1) == u'=')
            op(Tok::EqEq, start, 2);
        else if (next(1) == u'>')
            op(Tok::Arrow, start, 2);
        else
            op(Tok::Eq, start, 1);
        return;
    case u'!':
        withEq(Tok::Bang, Tok::BangEq);
        return;
    case u'<':
        doubled(Tok::Lt, Tok::LtEq, Tok::LtLt, Tok::LtLtEq);
        return;
    case u'>':
        // One token per '>', whatever follows: ">>=" gives Gt, Gt and Eq.
        op(Tok::Gt, start, 1);
        return;
    case u'+':
        next(1) == u'+' ? op(Tok::PlusPlus, start, 2) : withEq(Tok::Plus, Tok::PlusEq);
        return;
    case u'-':
        next(1) == u'-' ? op(Tok::MinusMinus, start, 2) : withEq(Tok::Minus, Tok::MinusEq);
        return;
    case u'*':
        withEq(Tok::Star, Tok::StarEq);
        return;
    case u'/':
        // Comments were skipped before this point, so the slash cannot start one.
        withEq(Tok::Slash, Tok::SlashEq);
        return;
    case u'%':
        withEq(Tok::Percent, Tok::PercentEq);
        return;
    case u'^':
        withEq(Tok::Caret, Tok::CaretEq);
        return;
    case u'~':
        if (next(1) == u'/')
            next(2) == u'=' ? op(Tok::TildeSlashEq, start, 3) : op(Tok::TildeSlash, start, 2);
        else
            op(Tok::Tilde, start, 1);
        return;
    case u'&':
        doubled(Tok::Amp, Tok::AmpEq, Tok::AmpAmp, Tok::AmpAmpEq);
        return;
    case u'|':
        doubled(Tok::Bar, Tok::BarEq, Tok::BarBar, Tok::BarBarEq);
        return;
    }
}

// Reports the character without emitting a token. A surrogate pair is skipped whole, so one emoji
// gives one error instead of two.
void Lexer::unexpected(std::uint32_t start) {
    const char16_t c = source_[pos_];
    error(start, "Unexpected character.");
    ++pos_;
    if (QChar::isHighSurrogate(c) && pos_ < size_ && QChar::isLowSurrogate(source_[pos_])) ++pos_;
}

} // namespace dart
