// The scripts' regular expressions against the ECMAScript rules, one table: syntax, flags, lookaround, groups,
// classes, case folding, code units and code points, and the patterns that fail.
#include "base/routines/EcmaRegExp.h"

#include "base/routines/HostCall.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using script::RegExpFlags;
using namespace Qt::Literals::StringLiterals;

// A flag left out of a braced initializer keeps its default from RegExpFlags, so each constant
// below names just what differs from it. The plain rows pin those defaults down: A does not match
// a, and ^b does not match after a line feed.
constexpr RegExpFlags kPlain{};
constexpr RegExpFlags kMulti{.multiLine = true};
constexpr RegExpFlags kNoCase{.caseSensitive = false};
constexpr RegExpFlags kUnicode{.unicode = true};
// Both flags are needed together, since Unicode mode also changes which letters count as equal.
// The letter s meets ſ here, but not under kNoCase.
constexpr RegExpFlags kUnicodeNoCase{.caseSensitive = false, .unicode = true};
constexpr RegExpFlags kDotAll{.dotAll = true};

struct RegExpCase {
    const char16_t* pattern;
    const char16_t* text;
    RegExpFlags flags;
    std::optional<bool> matches; // nothing: the pattern is refused
};

// Converts to an empty optional, which lets a row tell "the pattern is refused" apart from false,
// "the pattern is fine but finds nothing".
const std::nullopt_t refused = std::nullopt;

// Folds the outcomes of a call into one value: true, false, or nothing when the call throws.
std::optional<bool> matchOf(const RegExpCase& c) {
    try {
        return script::regExpHasMatch(QStringView(c.pattern).toString(), QStringView(c.text).toString(), c.flags);
    } catch (const script::HostCallError&) {
        // A HostCallError counts as a refusal whatever raised it. An exception of another type is
        // not caught here and fails the test instead of passing as a refused pattern.
        return std::nullopt;
    }
}

// Runs the rows in order. EXPECT rather than ASSERT keeps going after a mismatch, so one run
// reports each failing row of a table.
void runTable(std::initializer_list<RegExpCase> cases) {
    for (const RegExpCase& c : cases) {
        const std::optional<bool> got = matchOf(c);
        // An empty optional equals only another empty one, so a refused pattern never passes for a
        // plain mismatch. The rows share this line, so the message has to identify the row: it
        // prints pattern, text and flags, the flags as 0 or 1, for example m0 cs1 u0 s0 for
        // kPlain.
        EXPECT_EQ(got, c.matches) << "/" << QString::fromUtf16(c.pattern).toStdString() << "/ on \""
                                  << QString::fromUtf16(c.text).toStdString() << "\" (m" << c.flags.multiLine << " cs"
                                  << c.flags.caseSensitive << " u" << c.flags.unicode << " s" << c.flags.dotAll << ")";
    }
}

} // namespace

// The bounded case shows the length search: in "abcad" the d is at index 4, and two or three
// letters back is index 2 or 1, never the start, so ^ fails. In "abcd" three letters back is index
// 0. For (?<=\1(a))b on "aab" the group takes the a at index 1 first, and \1 then needs an a at
// index 0; "cab" has c there. Unlike a lookahead, a lookbehind takes no quantifier even outside
// Unicode mode.
TEST(EcmaRegExp, Lookbehind) {
    runTable({
        {u"(?<=a)b", u"ab", kPlain, true},
        {u"(?<=a)b", u"cb", kPlain, false},
        {u"(?<!a)b", u"ab", kPlain, false},
        {u"(?<!a)b", u"cb", kPlain, true},
        {u"(?<!a)b", u"b", kPlain, true},
        {u"(?<=\\$)\\d+(\\.\\d*)?", u"cost $10.50", kPlain, true},
        {u"(?<=\\$)\\d+", u"cost 10", kPlain, false},
        // Of any length, matched right to left.
        {u"(?<=a+)b", u"aaab", kPlain, true},
        {u"(?<=^a*)b", u"xab", kPlain, false},
        {u"(?<=^[a-c]{2,3})d", u"abcd", kPlain, true},
        {u"(?<=^[a-c]{2,3})d", u"abcad", kPlain, false},
        {u"(?<=(\\d)(\\d))x", u"12x", kPlain, true},
        // Captured right to left: the group holds what lies just before the back reference.
        {u"(?<=\\1(a))b", u"aab", kPlain, true},
        {u"(?<=\\1(a))b", u"cab", kPlain, false},
        {u"(?<=(?<!c)a)b", u"ab", kPlain, true},
        {u"(?<=(?<!c)a)b", u"cab", kPlain, false},
        {u"(?<=😀)x", u"😀x", kUnicode, true},
        {u"(?<=.)x", u"😀x", kUnicode, true},
        {u"(?<=^.)x", u"😀x", kUnicode, true},
        {u"(?<=^.)x", u"😀x", kPlain, false},
        {u"(?<=A)b", u"ab", kNoCase, true},
        {u"(?<=a)*b", u"ab", kPlain, refused},
        {u"(?<=a", u"ab", kPlain, refused},
    });
}

// In "baaabac" the lookahead at index 1 captures aaa, which does not follow the b; only from index
// 3, with the capture a, does "aba" match. In "aab" the capture is aa and is never shortened to a,
// so \1 eats both letters and ab finds nothing. A negative lookahead leaves its group unset, so \1
// is empty there. \k is a plain k only outside Unicode mode and when the pattern has no named
// group; with one, a bare \k or an unknown name is refused.
TEST(EcmaRegExp, LookaheadAndGroups) {
    runTable({
        {u"a(?=b)", u"ab", kPlain, true},
        {u"a(?=b)", u"ac", kPlain, false},
        {u"a(?!b)", u"ab", kPlain, false},
        {u"a(?!b)", u"ac", kPlain, true},
        {u"^(?=.*\\d)(?=.*[a-z]).{6,}$", u"abc123", kPlain, true},
        {u"^(?=.*\\d)(?=.*[a-z]).{6,}$", u"abcdef", kPlain, false},
        // A positive lookahead keeps its captures; nothing backtracks into it.
        {u"(?=(a+))a*b\\1", u"baaabac", kPlain, true},
        {u"^(?=(a+))\\1ab", u"aab", kPlain, false},
        {u"(?!(a))\\1b", u"b", kPlain, true},
        // Outside Unicode mode a lookahead may take a quantifier (web-compatible syntax), not inside it.
        {u"(?=a)*a", u"a", kPlain, true},
        {u"(?=a)*a", u"a", kUnicode, refused},
        {u"^(?<y>\\d{4})-(?<m>\\d{2})$", u"2024-05", kPlain, true},
        {u"^(?<y>\\d{4})-\\k<y>$", u"2024-2024", kPlain, true},
        {u"^(?<y>\\d{4})-\\k<y>$", u"2024-2025", kPlain, false},
        {u"^\\k<y>(?<y>a)$", u"a", kPlain, true},
        {u"(?<y>a)(?<y>b)", u"ab", kPlain, refused},
        {u"(?<y>a)\\k<z>", u"aa", kPlain, refused},
        {u"(?<y>a)\\k", u"ak", kPlain, refused},
        {u"\\k", u"k", kPlain, true},
        {u"\\k<a>", u"k<a>", kPlain, true},
        {u"\\k", u"k", kUnicode, refused},
        {u"(?<名>x)\\k<名>", u"xx", kPlain, true},
        {u"(?<1a>x)", u"x", kPlain, refused},
        {u"(?:ab)+c", u"ababc", kPlain, true},
        {u"^(a|ab)(c|bcd)(d*)$", u"abcd", kPlain, true},
        {u"^(?:a|ab)c$", u"abc", kPlain, true},
        {u"(a)|b", u"b", kPlain, true},
        {u"(", u"x", kPlain, refused},
        {u")", u"x", kPlain, refused},
        {u"(?i)a", u"a", kPlain, refused},
        {u"(?<a", u"a", kPlain, refused},
    });
}

// For ^(?:(a)|b)+\1$ on "ab" the second round takes b and clears group 1, so \1 is empty and the
// end is reached; a capture kept from round one would demand another a. How digits read depends on
// the group count: \101 without that many groups is octal 101, the letter A, and \2 after one
// group is U+0002. An 8 is no octal digit, so \8 is the digit itself, while \10 after ten groups
// refers to the tenth.
TEST(EcmaRegExp, BackReferences) {
    runTable({
        {u"^(a)\\1$", u"aa", kPlain, true},
        {u"^(a)\\1$", u"ab", kPlain, false},
        // A group that took part in no match, or not yet, matches the empty text.
        {u"^\\1(a)$", u"a", kPlain, true},
        {u"^(a\\1)$", u"a", kPlain, true},
        {u"^(?:(a)|b)\\1$", u"b", kPlain, true},
        // Each round of a quantifier starts with its groups unset.
        {u"^(?:(a)|b)+\\1$", u"ab", kPlain, true},
        {u"^(?:(a)|(b))+\\1\\2$", u"abb", kPlain, true},
        {u"^(?:(a)|(b))+\\1\\2$", u"aba", kPlain, false},
        {u"^(A)\\1$", u"Aa", kNoCase, true},
        {u"^(a)\\1$", u"Aa", kPlain, false},
        // Past the number of groups, outside Unicode mode, an escape of digits is an octal escape or the digit.
        {u"^\\101$", u"A", kPlain, true},
        {u"^(a)\\2$", u"a\u0002", kPlain, true},
        {u"^\\8$", u"8", kPlain, true},
        {u"^(a)\\2$", u"a", kUnicode, refused},
        {u"^(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10$", u"abcdefghijj", kPlain, true},
    });
}

// Several rows repeat a body that can match nothing, such as (?:a*)* and (?:a|)*; the loop has to
// end on an empty round instead of spinning. A brace that forms no quantifier is literal text
// outside Unicode mode and an error inside it. The last row has an upper bound of 2 to the power
// 32: cut to 32 bits it would become 0, below the lower bound 1, and the pattern would be refused.
TEST(EcmaRegExp, QuantifiersAndAlternatives) {
    runTable({
        {u"^1[3-9]\\d{9}$", u"13812345678", kPlain, true},
        {u"^1[3-9]\\d{9}$", u"1381234567", kPlain, false},
        {u"^a{2,3}$", u"aaaa", kPlain, false},
        {u"^a{2,}$", u"aaaa", kPlain, true},
        {u"^a{0}$", u"", kPlain, true},
        {u"^a*?b", u"aab", kPlain, true},
        {u"^(a+)+$", u"aaaa", kPlain, true},
        {u"^(?:a*)*$", u"aaa", kPlain, true},
        {u"^(?:a|)*b$", u"aab", kPlain, true},
        {u"^(a*)*b$", u"b", kPlain, true},
        {u"^(?:x(?:ab)*?)+$", u"xababxab", kPlain, true},
        {u"a{,2}", u"a{,2}", kPlain, true},
        {u"a{2", u"a{2", kPlain, true},
        {u"x{1}{", u"x{", kPlain, true},
        {u"{", u"{", kPlain, true},
        {u"}", u"}", kPlain, true},
        {u"]", u"]", kPlain, true},
        {u"a{2", u"a{2", kUnicode, refused},
        {u"{", u"{", kUnicode, refused},
        {u"]", u"]", kUnicode, refused},
        {u"a{3,2}", u"aaa", kPlain, refused},
        {u"a**", u"a", kPlain, refused},
        {u"a++", u"a", kPlain, refused},
        {u"*a", u"a", kPlain, refused},
        {u"^*", u"a", kPlain, refused},
        {u"\\b+", u"a", kPlain, refused},
        {u"a|b|", u"c", kPlain, true},
        {u"^(?:a|b|c)$", u"c", kPlain, true},
        {u"^a{1,4294967296}$", u"aa", kPlain, true},
    });
}

// Without multiLine, $ holds only at the very end, so a$ does not match before a final line feed
// as it does in some other dialects. With it, ^ and $ also hold next to a carriage return and
// U+2028. dotAll changes the bare dot alone, not [.] or an escaped one. \b knows only ASCII word
// characters, so no boundary lies before 中. \A is no anchor but the letter A.
TEST(EcmaRegExp, AnchorsAndFlags) {
    runTable({
        {u"^b", u"a\nb", kPlain, false},
        {u"^b", u"a\nb", kMulti, true},
        {u"^b", u"a\u2028b", kMulti, true},
        {u"a$", u"a\n", kPlain, false},
        {u"a$", u"a\n", kMulti, true},
        {u"a$", u"a\r\n", kMulti, true},
        {u"^$", u"", kPlain, true},
        {u"A", u"a", kPlain, false},
        {u"A", u"a", kNoCase, true},
        {u"a.b", u"a\nb", kPlain, false},
        {u"a.b", u"a\rb", kPlain, false},
        {u"a.b", u"a\u2029b", kPlain, false},
        {u"a.b", u"a\nb", kDotAll, true},
        {u"[.]", u"\n", kDotAll, false},
        {u"^\\.$", u"\n", kDotAll, false},
        {u"\\bfoo\\b", u"a foo.", kPlain, true},
        {u"\\bfoo\\b", u"afoo", kPlain, false},
        {u"\\Bfoo", u"afoo", kPlain, true},
        {u"\\b中", u"中", kPlain, false},
        {u"\\Ax", u"x", kPlain, false},
        {u"\\Ax", u"Ax", kPlain, true},
    });
}

// There are no POSIX classes: [[:alpha:]] is a set of the characters [ : a l p h followed by a
// literal ], so it needs "a]". [^] matches any character and [] none. Outside Unicode mode a class
// holds code units, so [😀] is two surrogates and needs {2} to cover the pair. In a class \c_ is a
// control escape: _ is 0x5F, and its low five bits give 0x1F. Loose forms such as \q or [\d-z] are
// refused in Unicode mode.
TEST(EcmaRegExp, ClassesAndEscapes) {
    runTable({
        {u"^[\\u4e00-\\u9fa5]+$", u"张三丰", kPlain, true},
        {u"^[\\u4e00-\\u9fa5]+$", u"张3", kPlain, false},
        {u"^[^]$", u"\n", kPlain, true},
        {u"x[]", u"x", kPlain, false},
        {u"[[:alpha:]]", u"a", kPlain, false},
        {u"[[:alpha:]]", u"a]", kPlain, true},
        {u"^\\s$", u"\u3000", kPlain, true},
        {u"^\\s$", u"\uFEFF", kPlain, true},
        {u"^\\s$", u"\u0085", kPlain, false},
        {u"^\\w$", u"é", kPlain, false},
        {u"^\\w$", u"é", kUnicode, false},
        {u"\\d{3}", u"电话123", kPlain, true},
        {u"^\\d$", u"٣", kUnicode, false},
        {u"^[\\d-z]+$", u"1-z", kPlain, true},
        {u"^[\\d-z]+$", u"1-z", kUnicode, refused},
        {u"^[a-]+$", u"a-", kPlain, true},
        {u"^[z-a]$", u"a", kPlain, refused},
        {u"^[\\b]$", u"\b", kPlain, true},
        {u"^[\\-]$", u"-", kUnicode, true},
        {u"^\\x41\\u0042\\cJ\\t$", u"AB\n\t", kPlain, true},
        {u"^\\x4$", u"x4", kPlain, true},
        {u"^\\u{41}$", u"A", kUnicode, true},
        {u"^\\u{1F600}$", u"😀", kUnicode, true},
        {u"^\\ud83d\\ude00$", u"😀", kUnicode, true},
        {u"^[\\ud83d\\ude00]$", u"😀", kUnicode, true},
        {u"^[😀]$", u"😀", kPlain, false},
        {u"^[😀]{2}$", u"😀", kPlain, true},
        {u"^\\c$", u"\\c", kPlain, true},
        {u"^[\\c_]$", u"\u001F", kPlain, true},
        {u"\\c", u"x", kUnicode, refused},
        {u"\\q", u"q", kPlain, true},
        {u"\\q", u"q", kUnicode, refused},
        {u"\\/", u"/", kUnicode, true},
        {u"^\\u{110000}$", u"x", kUnicode, refused},
        {u"\\", u"x", kPlain, refused},
        {u"[a", u"a", kPlain, refused},
    });
}

// 😀 is two code units, so it takes two dots outside Unicode mode and one inside. Likewise ^😀+$
// without the flag repeats only the low surrogate, and the high surrogate of the second 😀 stops
// it.
TEST(EcmaRegExp, CodeUnitsAndCodePoints) {
    runTable({
        {u"^.$", u"😀", kPlain, false},
        {u"^..$", u"😀", kPlain, true},
        {u"^.$", u"😀", kUnicode, true},
        {u"^[^a]$", u"😀", kUnicode, true},
        {u"\\ude00", u"😀", kPlain, true},
        // In Unicode mode a search never starts inside a surrogate pair.
        {u"\\ude00", u"😀", kUnicode, false},
        {u"^😀+$", u"😀😀", kUnicode, true},
        {u"^😀+$", u"😀😀", kPlain, false},
        {u"x😀", u"😀x😀", kUnicode, true},
        {u"b\\d", u"ab ab3", kPlain, true},
        {u"b\\d", u"ab ab", kPlain, false},
    });
}

// σ and ς meet because both have the upper case Σ. ſ has the upper case S, yet stays apart from s
// outside Unicode mode; U+212A has no other upper case and so misses k. Unicode mode uses case
// folding, which joins both pairs and also widens \w to ſ.
TEST(EcmaRegExp, CaseFolding) {
    runTable({
        {u"^[a-z]+$", u"ABC", kNoCase, true},
        {u"^[^a-z]$", u"A", kNoCase, false},
        {u"^\\W$", u"S", kNoCase, false},
        {u"σ", u"Σ", kNoCase, true},
        {u"σ", u"ς", kNoCase, true},
        // Outside Unicode mode, case goes by upper case: a letter never meets an ASCII one that only its upper
        // case reaches.
        {u"s", u"ſ", kNoCase, false},
        {u"s", u"ſ", kUnicodeNoCase, true},
        {u"k", u"\u212A", kNoCase, false},
        {u"k", u"\u212A", kUnicodeNoCase, true},
        {u"^\\w$", u"ſ", kUnicodeNoCase, true},
        {u"^\\w$", u"ſ", kNoCase, false},
        {u"ß", u"ẞ", kUnicodeNoCase, true},
        {u"^[\\u{10400}]$", u"\U00010428", kUnicodeNoCase, true},
        {u"^\\p{Lu}", u"abc", kUnicodeNoCase, true},
        {u"^\\p{Lu}", u"abc", kUnicode, false},
    });
}

// Property names must be spelled exactly: Letter is known, letter is refused, and so is Hyphen, a
// Unicode property that ECMAScript leaves out. Outside Unicode mode \p is the letter p, and {L}
// after it is literal text because it forms no quantifier. A flag emoji is two regional
// indicators, hence {2}.
TEST(EcmaRegExp, PropertyEscapes) {
    runTable({
        {u"^\\p{L}+$", u"张三abc", kUnicode, true},
        {u"^\\p{Letter}+$", u"abc", kUnicode, true},
        {u"^\\p{gc=Lu}$", u"A", kUnicode, true},
        {u"^\\p{General_Category=Decimal_Number}$", u"٣", kUnicode, true},
        {u"^\\p{Script=Han}+$", u"张三丰", kUnicode, true},
        {u"^\\p{sc=Han}+$", u"张3", kUnicode, false},
        {u"^\\p{scx=Hani}$", u"〆", kUnicode, true},
        {u"^[\\p{L}\\p{Nd}_]+$", u"a中1_", kUnicode, true},
        {u"^[^\\p{L}]+$", u"12", kUnicode, true},
        {u"\\P{L}", u"中文", kUnicode, false},
        {u"^\\p{Emoji_Presentation}$", u"😀", kUnicode, true},
        {u"^\\p{ASCII}+$", u"abc", kUnicode, true},
        {u"^\\p{Any}$", u"😀", kUnicode, true},
        {u"^\\p{Assigned}$", u"\u0378", kUnicode, false},
        {u"^\\p{RI}{2}$", u"🇨🇳", kUnicode, true},
        {u"\\p{L}", u"p{L}", kPlain, true},
        {u"\\p{Nope}", u"a", kUnicode, refused},
        {u"\\p{letter}", u"a", kUnicode, refused},
        {u"\\p{Script=Nope}", u"a", kUnicode, refused},
        {u"\\p{Hyphen}", u"-", kUnicode, refused},
        {u"\\p{L", u"a", kUnicode, refused},
        {u"\\p", u"a", kUnicode, refused},
    });
}

// Outside Unicode mode \u{41} is the letter u taken 41 times; \0 is the character NUL.
TEST(EcmaRegExp, EscapesOutsideUnicodeMode) {
    EXPECT_TRUE(script::regExpHasMatch(u"^\\u{41}$"_s, QString(41, u'u'), kPlain));
    // One letter short of 41, which shows that the braces are an exact count.
    EXPECT_FALSE(script::regExpHasMatch(u"^\\u{41}$"_s, QString(40, u'u'), kPlain));
    // Built from parts because a NUL inside a table row would cut the text short.
    EXPECT_TRUE(script::regExpHasMatch(u"^a\\0b$"_s, u"a"_s + QChar(0) + u'b', kPlain));
    // In Unicode mode \0 must not be followed by a digit, as there are no octal escapes.
    EXPECT_THROW(script::regExpHasMatch(u"\\00"_s, u"x"_s, kUnicode), script::HostCallError);
}

// A pattern that backtracks without end fails the call instead of holding the thread.
TEST(EcmaRegExp, ARunawayMatchFailsTheCall) {
    // The final b rules out a match, and forty letters can be split into rounds of a+ in 2 to the
    // power 39 ways, so trying them one by one would not end in useful time.
    EXPECT_THROW(script::regExpHasMatch(u"^(a+)+$"_s, QString(40, u'a') + u'b', kPlain), script::HostCallError);
    // The same pattern succeeds at once when the first greedy a+ reaches the end: the failure
    // depends on the work done, not on the pattern's shape.
    EXPECT_TRUE(script::regExpHasMatch(u"^(a+)+$"_s, QString(40, u'a'), kPlain));
}

// A long text with a greedy dot neither runs out of stack nor of memory.
TEST(EcmaRegExp, LongTexts) {
    const QString text = QString(200'000, u'x') + u"end"_s;
    // The dot first takes the whole text, then gives back three characters for "end".
    EXPECT_TRUE(script::regExpHasMatch(u"^.*end$"_s, text, kPlain));
    EXPECT_TRUE(script::regExpHasMatch(u"^(?:x)*end$"_s, text, kPlain));
    // A long search that finds nothing must still answer false; only a failed call may throw.
    EXPECT_FALSE(script::regExpHasMatch(u"^.*?y$"_s, text, kPlain));
    // As above, but with a capture to reset and set again in each of the 200,000 rounds.
    EXPECT_TRUE(script::regExpHasMatch(u"^(x)*end$"_s, text, kPlain));
    // The lookbehind runs backwards from the end of the text, over "end" and then 1000 letters.
    EXPECT_TRUE(script::regExpHasMatch(u"end(?<=x{1000}end)"_s, text, kPlain));
    // Nesting this deep is refused with an error; a parser that recursed freely would run out of
    // stack.
    EXPECT_THROW(script::regExpHasMatch(QString(100'000, u'(') + QString(100'000, u')'), u"x"_s, kPlain),
                 script::HostCallError);
}
