/*
 * Checks the host routines for text, regular expressions, numbers, conversions, money, random
 * numbers, JSON, digests and Base64 against tables of arguments and results. Most tests hand their
 * table to runCases, which calls each row through callHost and compares type name and text form,
 * so 1 and 1.0 do not pass for each other. A row that expects fails needs the call to throw, which
 * differs from a call that succeeds and yields null. The random number test also gives the context
 * prepared draws and inspects the bounds asked for.
 */
#include "RecordingContext.h"

#include "base/routines/DateTime.h"

#include <cmath>
#include <limits>

using base::Value;
using namespace script_test;

namespace {

// An empty argument gives the empty list, which differs from a list with one empty text; the
// splitString rows need both.
Value texts(std::initializer_list<const char16_t*> items) {
    std::vector<Value> values;
    for (const char16_t* s : items)
        values.emplace_back(s);
    return Value::list(std::move(values));
}

} // namespace

// Positions must be integers within the text: for abcdef, 7, -1 and the double 2.0 fail instead of
// being clamped or converted. stringCenter and stringReplaceRange take a start and an exclusive
// end, so 1 and 3 select bc, and an end before the start fails. A null end means the end of the
// text. The fourth argument of stringReplaceFirst is where the search begins: from 2, the b at 4
// in abcabc is replaced, not the one at 1.
TEST(TextRoutines, Texts) {
    RecordingContext context;
    // Search texts are literal, not patterns: + finds a plus sign, and $1 is inserted as it
    // stands. An empty search text matches at every gap, so abc becomes -a-b-c-. An empty
    // separator splits a text into single units and gives no items for an empty text.
    runCases(context, {
                          {"stringLeft", {u"abcdef", 2}, u"ab"},
                          {"stringLeft", {u"abcdef", 7}, fails},
                          {"stringLeft", {u"abcdef", -1}, fails},
                          {"stringLeft", {u"abcdef", 2.0}, fails},
                          {"stringRight", {u"abcdef", 2}, u"ef"},
                          {"stringRight", {u"abcdef", 0}, u""},
                          {"stringRight", {u"abcdef", 6}, u"abcdef"},
                          {"stringRight", {u"abcdef", 7}, fails},
                          {"stringRight", {u"abcdef", -1}, fails},
                          {"stringCenter", {u"abcdef", 1, 3}, u"bc"},
                          {"stringCenter", {u"abcdef", 3, 1}, fails},
                          {"stringCenter", {u"abcdef", 0, 7}, fails},
                          {"splitString", {u"a,,b", u","}, texts({u"a", u"", u"b"})},
                          {"splitString", {u"", u","}, texts({u""})},
                          {"splitString", {u"abc", u"x"}, texts({u"abc"})},
                          {"splitString", {u"ab", u""}, texts({u"a", u"b"})},
                          {"splitString", {u"", u""}, texts({})},
                          {"splitString", {null, u","}, fails},
                          {"findString", {u"abcabc", u"c"}, 2},
                          {"findString", {u"abc", u"x"}, -1},
                          {"findString", {u"abc", u""}, 0},
                          {"stringToUpperCase", {u"straße"}, u"STRASSE"},
                          {"stringToLowerCase", {u"ÀB"}, u"àb"},
                          {"stringTrim", {u"\u3000\t a b \n\uFEFF"}, u"a b"},
                          {"stringReplaceAll", {u"a.b.c", u".", u"-"}, u"a-b-c"},
                          {"stringReplaceAll", {u"abc", u"", u"-"}, u"-a-b-c-"},
                          {"stringReplaceAll", {u"a+b", u"+", u"$1"}, u"a$1b"},
                          {"stringReplaceFirst", {u"abcabc", u"b", u"x", 2}, u"abcaxc"},
                          {"stringReplaceFirst", {u"abcabc", u"b", u"x"}, u"axcabc"},
                          {"stringReplaceFirst", {u"abc", u"z", u"x"}, u"abc"},
                          {"stringReplaceFirst", {u"abc", u"", u"x", 1}, u"axbc"},
                          {"stringReplaceFirst", {u"abc", u"b", u"x", 4}, fails},
                          {"stringReplaceRange", {u"abcdef", 1, 3, u"X"}, u"aXdef"},
                          {"stringReplaceRange", {u"abcdef", 2, null, u"!"}, u"ab!"},
                          {"stringReplaceRange", {u"abcdef", 4, 2, u"!"}, fails},
                          {"stringCompareTo", {u"ab", u"abc"}, -1},
                          {"stringCompareTo", {u"b", u"abc"}, 1},
                          {"stringCompareTo", {u"B", u"a"}, -1},
                          {"stringCompareTo", {u"中", u"中"}, 0},
                          // A surrogate pair sorts by its code units, below U+FFFD.
                          {"stringCompareTo", {u"😀", u"\uFFFD"}, -1},
                      });
}

// Lengths and positions count UTF-16 units, where 😀 takes two, 0xD83D and 0xDE00. So 中文😀 has
// length 1 + 1 + 2 = 4, and 中 stands at 2 in 😀中.
TEST(TextRoutines, CountUtf16CodeUnits) {
    RecordingContext context;
    runCases(context, {
                          {"getLength", {u"中文😀"}, 4},
                          {"findString", {u"😀中", u"中"}, 2},
                          {"stringLeft", {u"😀中", 2}, u"😀"},
                          {"stringLeft", {u"😀中", 1}, Value(QString(QChar(0xD83D)))},
                          {"stringRight", {u"中😀", 2}, u"😀"},
                          {"stringCenter", {u"a中😀b", 1, 4}, u"中😀"},
                          {"splitString",
                           {u"中😀", u""},
                           Value::list({QString(QChar(u'中')), QString(QChar(0xD83D)), QString(QChar(0xDE00))})},
                          {"splitString", {u"甲、乙、丙", u"、"}, texts({u"甲", u"乙", u"丙"})},
                          {"stringReplaceRange", {u"😀😀", 2, 4, u"中"}, u"😀中"},
                      });
}

// After the pattern and the text come four optional flags: ^ and $ match at line breaks (default
// false), case-sensitive (default true), Unicode mode (default false) and dot matches newline
// (default false). A row that needs a later flag must fill in the earlier ones, hence false, true,
// true for Unicode mode. A null flag fails the call and does not fall back to the default.
TEST(TextRoutines, RegularExpressionFlags) {
    RecordingContext context;
    // [[:alpha:]] is read as a set of [, :, a, l, p and h followed by a literal ], so a alone does
    // not match but a] does. ^\1(a)$ matches a because the group is still unset when \1 is
    // reached. The dot flag leaves [.] and \. as plain dots. Invalid patterns, such as an open
    // parenthesis or an unknown property name, fail the call instead of answering false.
    runCases(context, {
                          {"stringRegExpHasMatch", {u"^b", u"a\nb"}, false},
                          {"stringRegExpHasMatch", {u"^b", u"a\nb", true}, true},
                          {"stringRegExpHasMatch", {u"A", u"a"}, false},
                          {"stringRegExpHasMatch", {u"A", u"a", false, false}, true},
                          {"stringRegExpHasMatch", {u"^\\w$", u"é"}, false},
                          // \w stays ASCII in Unicode mode too.
                          {"stringRegExpHasMatch", {u"^\\w$", u"é", false, true, true}, false},
                          // The script language's syntax: \u escapes, [^], $ only at the end, unset groups match
                          // empty, code units outside Unicode mode, no POSIX classes, no inline flags.
                          {"stringRegExpHasMatch", {u"^[\\u4e00-\\u9fa5]+$", u"张三丰"}, true},
                          {"stringRegExpHasMatch", {u"^[\\u4e00-\\u9fa5]+$", u"张3"}, false},
                          {"stringRegExpHasMatch", {u"^[^]$", u"\n"}, true},
                          {"stringRegExpHasMatch", {u"x[]", u"x"}, false},
                          {"stringRegExpHasMatch", {u"a$", u"a\n"}, false},
                          {"stringRegExpHasMatch", {u"a$", u"a\n", true}, true},
                          {"stringRegExpHasMatch", {u"^\\1(a)$", u"a"}, true},
                          {"stringRegExpHasMatch", {u"^.$", u"😀"}, false},
                          {"stringRegExpHasMatch", {u"^.$", u"😀", false, true, true}, true},
                          {"stringRegExpHasMatch", {u"^\\u{1F600}$", u"😀", false, true, true}, true},
                          {"stringRegExpHasMatch", {u"[[:alpha:]]", u"a"}, false},
                          {"stringRegExpHasMatch", {u"[[:alpha:]]", u"a]"}, true},
                          {"stringRegExpHasMatch", {u"^\\s$", u"\u3000"}, true},
                          {"stringRegExpHasMatch", {u"\\Ax", u"x"}, false},
                          {"stringRegExpHasMatch", {u"(?i)a", u"a"}, fails},
                          {"stringRegExpHasMatch", {u"a++", u"a"}, fails},
                          {"stringRegExpHasMatch", {u"[.]", u"\n", false, true, false, true}, false},
                          {"stringRegExpHasMatch", {u"^\\.$", u"\n", false, true, false, true}, false},
                          {"stringRegExpHasMatch", {u"^(?<y>\\d{4})-\\k<y>$", u"2024-2024"}, true},
                          {"stringRegExpHasMatch", {u"a.b", u"a\nb"}, false},
                          {"stringRegExpHasMatch", {u"a.b", u"a\nb", false, true, false, true}, true},
                          {"stringRegExpHasMatch", {u"\\d{3}", u"电话123"}, true},
                          // Property escapes in Unicode mode; outside it \p is the letter p.
                          {"stringRegExpHasMatch", {u"^\\p{L}+$", u"张三abc", false, true, true}, true},
                          {"stringRegExpHasMatch", {u"^\\p{Script=Han}+$", u"张三丰", false, true, true}, true},
                          {"stringRegExpHasMatch", {u"^\\p{sc=Han}+$", u"张3", false, true, true}, false},
                          {"stringRegExpHasMatch", {u"^[\\p{L}\\p{Nd}_]+$", u"a中1_", false, true, true}, true},
                          {"stringRegExpHasMatch", {u"^[^\\p{L}]+$", u"12", false, true, true}, true},
                          {"stringRegExpHasMatch", {u"\\P{L}", u"中文", false, true, true}, false},
                          {"stringRegExpHasMatch", {u"^\\p{Lu}", u"abc", false, false, true}, true},
                          {"stringRegExpHasMatch", {u"^\\p{Emoji_Presentation}$", u"😀", false, true, true}, true},
                          {"stringRegExpHasMatch", {u"\\p{L}", u"p{L}"}, true},
                          {"stringRegExpHasMatch", {u"\\p{Nope}", u"a", false, true, true}, fails},
                          {"stringRegExpHasMatch", {u"\\p{L", u"a", false, true, true}, fails},
                          {"stringRegExpHasMatch", {u"(", u"x"}, fails},
                          {"stringRegExpHasMatch", {u"a", u"a", null}, fails},
                      });
}

// The smallest 64-bit integer has no positive counterpart, so abs gives it back unchanged. On
// text, abs yields null while cos fails.
TEST(TextRoutines, NumbersAndTypeTests) {
    RecordingContext context;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // intCompareTo needs an integer first, but the second may be a double. The comparison is
    // exact: 2^63 - 1 would round to 2^63 as a double and seem equal to 9223372036854775808.0, yet
    // the row expects -1. NaN ranks above 1, and -0.0 below 0.
    runCases(context, {
                          {"abs", {-3}, 3},
                          {"abs", {-2.5}, 2.5},
                          {"abs", {u"x"}, null},
                          {"abs", {std::numeric_limits<long long>::min()}, std::numeric_limits<long long>::min()},
                          {"cos", {0}, 1.0},
                          {"sin", {0.0}, 0.0},
                          {"cos", {u"0"}, fails},
                          {"intCompareTo", {1, 2}, -1},
                          {"intCompareTo", {2, 1.5}, 1},
                          {"intCompareTo", {2, 2.0}, 0},
                          {"intCompareTo", {1, nan}, -1},
                          {"intCompareTo", {0, -0.0}, 1},
                          {"intCompareTo", {std::numeric_limits<long long>::max(), 9223372036854775808.0}, -1},
                          {"intCompareTo", {1.0, 1}, fails},
                          {"color", {0x7F112233}, script::Color::make(0x7F112233)},
                          {"color", {-1}, script::Color::make(0xFFFFFFFF)},
                      });
    // Every type test over one value of each kind, and false for null.
    const std::vector<std::pair<const char*, Value>> kinds = {
        {"isString", u"2"},        {"isInt", 2},      {"isDouble", 2.0}, {"isMap", Value::map()},
        {"isList", Value::list()}, {"isBool", false},
    };
    // Each test runs against null and the sample of every kind, seven rows in all, and only its
    // own sample may give true; isInt refuses 2.0 and isDouble refuses 2.
    for (const auto& [test, _] : kinds) {
        std::vector<Case> cases{{test, {null}, false}};
        for (const auto& [owner, value] : kinds)
            cases.push_back({test, {value}, std::strcmp(test, owner) == 0});
        runCases(context, cases);
    }
}

// For a double, toString writes a fixed number of decimals, two by default, with 20 accepted and
// 21 refused; 1e21 switches to exponent form. A negative value that rounds to zero keeps its sign,
// as in -0.00.
TEST(TextRoutines, Conversions) {
    RecordingContext context;
    // Rounding uses the exact value the double holds: 2.675 is stored just below the tie and gives
    // 2.67, while 0.125 is an exact tie and goes up to 0.13. toInt cuts a number toward zero,
    // limits 1e30 to the largest 64-bit integer and fails on infinity. Text that is not an
    // integer, such as 4.2, gives 0, as null does. Spaces around the number and a leading U+FEFF
    // are ignored.
    runCases(context, {
                          {"toString", {2.5}, u"2.50"},
                          {"toString", {2.5, 1}, u"2.5"},
                          {"toString", {2.675, 2}, u"2.67"},
                          // Ties round away from zero on the double's exact value.
                          {"toString", {2.5, 0}, u"3"},
                          {"toString", {-2.5, 0}, u"-3"},
                          {"toString", {0.5, 0}, u"1"},
                          {"toString", {0.125, 2}, u"0.13"},
                          {"toString", {1.005, 2}, u"1.00"},
                          {"toString", {8.345, 2}, u"8.35"},
                          {"toString", {0.3, 20}, u"0.29999999999999998890"},
                          {"toString", {5e-324, 3}, u"0.000"},
                          {"toString", {1e20, 2}, u"100000000000000000000.00"},
                          {"toString", {9.995, 2}, u"9.99"},
                          {"toString", {9.5, 0}, u"10"},
                          {"toString", {1.0625, 3}, u"1.063"},
                          {"toString", {-0.001, 2}, u"-0.00"},
                          {"toString", {1e21}, u"1e+21"},
                          {"toString", {7}, u"7"},
                          {"toString", {null}, u"null"},
                          {"toString", {Value::list({1, 2.0})}, u"[1, 2.0]"},
                          {"toString", {2.5, 21}, fails},
                          {"toString", {2.5, -1}, fails},
                          {"toInt", {3.9}, 3},
                          {"toInt", {-3.9}, -3},
                          {"toInt", {u"42"}, 42},
                          {"toInt", {u" 42 "}, 42},
                          {"toInt", {u"\uFEFF42"}, 42},
                          {"toInt", {u"0x1F"}, 31},
                          {"toInt", {u"4.2"}, 0},
                          {"toInt", {null}, 0},
                          {"toInt", {1e30}, std::numeric_limits<long long>::max()},
                          {"toInt", {std::numeric_limits<double>::infinity()}, fails},
                          {"toDouble", {u"1e3"}, 1000.0},
                          {"toDouble", {5}, 5.0},
                          {"toDouble", {u"abc"}, 0.0},
                          {"toDouble", {null}, 0.0},
                          {"toDouble", {u" -Infinity "}, -std::numeric_limits<double>::infinity()},
                          {"toDouble", {u"\uFEFF4.5"}, 4.5},
                          {"tI", {u"7"}, 7},
                          {"tD", {u"7"}, 7.0},
                          {"tS", {7.0}, u"7.00"},
                      });
}

// Amounts are integers in hundredths: 12345 reads 123.45. The second argument of moneyToStr groups
// by thousands, and the third puts ￥ in front, ahead of a minus sign too. Null counts as zero, but
// text and the double 100.0 fail.
TEST(TextRoutines, Money) {
    RecordingContext context;
    // moneyToInt takes text and fails on the integer 12. It rounds to hundredths, but 1.005 gives
    // 100 because the nearest double lies just below the tie. fileSizeFormat divides by powers of
    // 1024: 2752512 / 1048576 is 2.625, shown as 2.63MB. The unit is chosen before rounding, so
    // one byte below 2^40 shows 1024.00GB and 2^40 itself shows the message.
    runCases(context, {
                          {"moneyToStr", {12345}, u"123.45"},
                          {"moneyToStr", {5}, u"0.05"},
                          {"moneyToStr", {-5}, u"-0.05"},
                          {"moneyToStr", {100}, u"1.00"},
                          {"moneyToStr", {null}, u"0.00"},
                          {"moneyToStr", {123456, true}, u"1,234.56"},
                          {"moneyToStr", {1234567890, true}, u"12,345,678.90"},
                          {"moneyToStr", {12345, true}, u"123.45"},
                          {"moneyToStr", {-123456, true}, u"-1,234.56"},
                          {"moneyToStr", {-12345600, true}, u"-123,456.00"},
                          {"moneyToStr", {-12300, true}, u"-123.00"},
                          {"moneyToStr", {123456, true, true}, u"￥1,234.56"},
                          {"moneyToStr", {123456, false, true}, u"￥1234.56"},
                          {"moneyToStr", {-123456, true, true}, u"￥-1,234.56"},
                          {"moneyToStr", {u"100"}, fails},
                          {"moneyToStr", {100.0}, fails},
                          {"moneyToInt", {u"12.345"}, 1235},
                          {"moneyToInt", {u"-0.005"}, -1},
                          {"moneyToInt", {u"19.99"}, 1999},
                          {"moneyToInt", {u"1.005"}, 100},
                          {"moneyToInt", {u" 3 "}, 300},
                          {"moneyToInt", {u"\uFEFF12.30"}, 1230},
                          {"moneyToInt", {u"1e2"}, 10000},
                          {"moneyToInt", {u"abc"}, 0},
                          {"moneyToInt", {u"NaN"}, 0},
                          {"moneyToInt", {u"Infinity"}, 0},
                          {"moneyToInt", {null}, 0},
                          {"moneyToInt", {12}, fails},
                          {"fileSizeFormat", {0}, u"0.00KB"},
                          {"fileSizeFormat", {1023}, u"1.00KB"},
                          {"fileSizeFormat", {1152}, u"1.13KB"},
                          {"fileSizeFormat", {2752512}, u"2.63MB"},
                          {"fileSizeFormat", {1048576}, u"1.00MB"},
                          {"fileSizeFormat", {1073741824}, u"1.00GB"},
                          {"fileSizeFormat", {1099511627775LL}, u"1024.00GB"},
                          {"fileSizeFormat", {1099511627776LL}, u"文件超过1TB"},
                      });
}

// With a digit count, getRandomNum asks for one draw below 10 per digit and repeats the draw while
// the leading digit of a longer number is 0: the draws 0, 0, 1, 2, 3, 4, 5, 6 make 123456 after
// eight requests. Without a count, it makes one draw below the bound, which is 1000 when missing
// or null.
TEST(TextRoutines, RandomNumbersComeFromTheContext) {
    struct RandomCase {
        std::vector<Value> args;
        std::deque<std::int64_t> draws;
        std::optional<Value> expected;
        // The bounds the routine must ask for, in order; an empty list means it must fail before
        // drawing.
        std::vector<std::int64_t> bounds;
    };
    // Nineteen nines exceed 9223372036854775807, so that row fails after all its draws, while
    // twenty digits fail before the first. A bound of 2^32 is accepted; one more fails, as does 0.
    const std::vector<RandomCase> cases = {
        {{}, {417}, 417, {1000}},
        {{10, null}, {7}, 7, {10}},
        {{null, null}, {999}, 999, {1000}},
        // The digit count wins over the bound; a single digit may be 0.
        {{1, 1}, {0}, 0, {10}},
        // A leading 0 is drawn again.
        {{null, 6}, {0, 0, 1, 2, 3, 4, 5, 6}, 123456, {10, 10, 10, 10, 10, 10, 10, 10}},
        {{null, 19},
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
         1000000000000000007LL,
         std::vector<std::int64_t>(19, 10)},
        {{null, 19},
         {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         fails,
         std::vector<std::int64_t>(19, 10)},
        {{null, 20}, {}, fails, {}},
        {{4294967296LL}, {5}, 5, {4294967296LL}},
        {{4294967297LL}, {}, fails, {}},
        {{0}, {}, fails, {}},
        {{0, 0}, {}, fails, {}},
        {{u"10"}, {}, fails, {}},
    };
    for (const RandomCase& c : cases) {
        // A new context per row, so that bounds holds only this row's requests.
        RecordingContext context;
        context.randoms = c.draws;
        runCases(context, {{"getRandomNum", c.args, c.expected}});
        EXPECT_EQ(context.bounds, c.bounds);
    }
}

// jsonEncode yields null for a Duration, a map with the integer key 1 and NaN. jsonDecode yields
// null for malformed text, but fails when its argument is not text.
TEST(TextRoutines, JsonDigestsAndBase64) {
    RecordingContext context;
    const Value decoded = Value::map({{u"a", Value::list({1, 2.0, u"中"})}});
    // Text becomes UTF-8 bytes before it is encoded: 中 is E4 B8 AD, hence 5Lit. base64Decode makes
    // one character of each byte, so 5Lit comes back as three characters, not as 中, and only ASCII
    // text such as hello survives the round trip. The HMAC routines take the key first and the
    // message second.
    runCases(context, {
                          {"jsonEncode", {decoded}, u"{\"a\":[1,2.0,\"中\"]}"},
                          {"jsonEncode", {script::Duration::make(1)}, null},
                          {"jsonEncode", {Value::map({{1, 2}})}, null},
                          {"jsonEncode", {std::numeric_limits<double>::quiet_NaN()}, null},
                          {"jsonDecode", {u"  {\"a\":[1,2.0,\"中\"]} \n"}, decoded},
                          {"jsonDecode", {u"\uFEFF{\"a\":[1,2.0,\"中\"]}"}, decoded},
                          {"jsonDecode", {u"{a: 1}"}, null},
                          {"jsonDecode", {5}, fails},
                          {"md5", {u""}, u"d41d8cd98f00b204e9800998ecf8427e"},
                          {"md5", {u"中"}, u"aed1dfbc31703955e64806b799b67645"},
                          {"hmacSHA1AndBase64",
                           {u"key", u"The quick brown fox jumps over the lazy dog"},
                           u"3nybhbi3iqa8ino29wqQcBydtNk="},
                          {"hmacSHA256AndBase64", {u"密钥", u"消息"}, u"UXhcYFHD1gOSxEGtqABmLmSgJ3Yf+W1xI3xR2g6yUCA="},
                          {"base64Encode", {u"中"}, u"5Lit"},
                          {"base64Encode", {u"hello"}, u"aGVsbG8="},
                          {"base64Decode", {u"aGVsbG8="}, u"hello"},
                          {"base64Decode", {u"5Lit"}, u"\u00e4\u00b8\u00ad"},
                          {"base64Decode", {u"a*b="}, fails},
                          {"base64Decode", {u"中"}, fails},
                      });
}
