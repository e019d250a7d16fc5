/*
 * Answers whether a text holds a match for an ECMAScript pattern by turning the pattern into a
 * small program and running that on a backtracking machine. A call takes the program from a
 * per-thread cache or builds it: Parser reads the pattern into a tree of Node, Compiler flattens
 * the tree into Inst, and Matcher runs the result from one start position after another. Errors in
 * the pattern travel as SyntaxError up to the cache function, which turns them into a failed call.
 * When case is ignored, pattern characters are folded at compile time and text characters at match
 * time, so both sides must use the same folding.
 */
#include "base/routines/EcmaRegExp.h"

#include "base/routines/HostCall.h"

#include <QtCore/QHash>

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace script {

namespace {

using Cp = char32_t;
constexpr Cp kMaxCp = 0x10FFFF;
// Stands in for a repeat's upper limit. It is below every real count, so code that compares
// against a maximum has to test for it first.
constexpr int kUnbounded = -1;
// How deep groups may nest, and how much one search may cost: a pattern that backtracks without end fails the call
// instead of holding the thread, and a long text cannot exhaust the memory of the backtracking stack.
constexpr int kMaxNesting = 500;
// Counted over one whole search, all start positions and lookarounds together, not for each start.
constexpr std::int64_t kMaxSteps = 10'000'000;
// Counted in frames, and a frame is an undo record as well as a choice. With four-byte ints a
// frame takes 16 bytes, so the limit is about 64 MB.
constexpr std::size_t kMaxBacktrack = 4'000'000;

// Thrown while a pattern is being parsed and caught in compiled(), so it never leaves this
// namespace as an exception of its own.
struct SyntaxError {
    QString why;
};

bool isHigh(Cp c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(Cp c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
// Both halves must already be known as a high and a low surrogate, or the subtraction wraps. For
// 0xD83D and 0xDE00 it gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
Cp combine(Cp high, Cp low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
bool isLineTerminator(Cp c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}
bool isAsciiWord(Cp c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// ---- case folding ----

// Outside Unicode mode a character's case is its upper case when that is one code unit, never an ASCII letter
// reached from outside ASCII.
Cp upperCanonical(Cp u) {
    // ASCII is answered by arithmetic, so a search over ASCII text neither builds nor reads the
    // table below.
    if (u < 128) return u >= u'a' && u <= u'z' ? u - 32 : u;
    // Built on the first call that needs it and kept for the life of the process. It has one entry
    // per code unit, so u must be below 0x10000, which holds because this function serves matching
    // outside Unicode mode, where characters are single units.
    static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            const UChar in = static_cast<UChar>(c);
            UChar out[4];
            UErrorCode status = U_ZERO_ERROR;
            // A character stays as it is when its upper case is longer than one unit: U+00DF
            // becomes two letters, so it maps to itself. U+017F has the upper case S, which is
            // ASCII, so it maps to itself too.
            const int32_t n = u_strToUpper(out, 4, &in, 1, "", &status);
            (*t)[c] = U_SUCCESS(status) && n == 1 && !(c >= 128 && out[0] < 128) ? out[0] : static_cast<char16_t>(c);
        }
        return t;
    }();
    return (*table)[u];
}

// In Unicode mode, its simple case folding.
Cp foldCanonical(Cp c) {
    return static_cast<Cp>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// The characters that share one canonical case, by that case: what a class must be asked for besides the character
// itself when case is ignored.
class CaseGroups {
public:
    // The first pass files each character under its canonical case unless it is that case already.
    // With simple folding, K and the Kelvin sign U+212A both land under k, while k itself is still
    // absent.
    CaseGroups(Cp last, Cp (*canonical)(Cp)) {
        for (Cp c = 0; c <= last; ++c)
            if (const Cp k = canonical(c); k != c) groups_[k].push_back(c);
        // Adds the canonical character to its own group, which makes the example above K, U+212A
        // and k. The test leaves out a key that itself maps elsewhere, since it then belongs to
        // that other group.
        for (auto& [k, members] : groups_)
            if (canonical(k) == k) members.push_back(k);
    }
    // The argument must already be canonical. Null means that no other character shares this case,
    // which is the usual answer for digits, punctuation and scripts without case.
    const std::vector<Cp>* of(Cp canonicalCase) const {
        const auto it = groups_.find(canonicalCase);
        return it == groups_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<Cp, std::vector<Cp>> groups_;
};

const CaseGroups& upperGroups() {
    // Stops at 0xFFFF because outside Unicode mode a character is one code unit and upperCanonical
    // has no entries beyond that.
    static const CaseGroups groups(0xFFFF, upperCanonical);
    return groups;
}
const CaseGroups& foldGroups() {
    // The first use folds every code point up to 0x10FFFF, over a million calls, so it is put off
    // until a class is tested with case ignored in Unicode mode.
    static const CaseGroups groups(kMaxCp, foldCanonical);
    return groups;
}

// ---- property escapes ----

struct BinaryProperty {
    const char* name;
    const char* alias;
};
// The binary properties a pattern may name, by their names and aliases.
constexpr BinaryProperty kBinaryProperties[] = {
    {"ASCII_Hex_Digit", "AHex"},
    {"Alphabetic", "Alpha"},
    {"Bidi_Control", "Bidi_C"},
    {"Bidi_Mirrored", "Bidi_M"},
    {"Case_Ignorable", "CI"},
    {"Cased", nullptr},
    {"Changes_When_Casefolded", "CWCF"},
    {"Changes_When_Casemapped", "CWCM"},
    {"Changes_When_Lowercased", "CWL"},
    {"Changes_When_NFKC_Casefolded", "CWKCF"},
    {"Changes_When_Titlecased", "CWT"},
    {"Changes_When_Uppercased", "CWU"},
    {"Dash", nullptr},
    {"Default_Ignorable_Code_Point", "DI"},
    {"Deprecated", "Dep"},
    {"Diacritic", "Dia"},
    {"Emoji", nullptr},
    {"Emoji_Component", "EComp"},
    {"Emoji_Modifier", "EMod"},
    {"Emoji_Modifier_Base", "EBase"},
    {"Emoji_Presentation", "EPres"},
    {"Extended_Pictographic", "ExtPict"},
    {"Extender", "Ext"},
    {"Grapheme_Base", "Gr_Base"},
    {"Grapheme_Extend", "Gr_Ext"},
    {"Hex_Digit", "Hex"},
    {"IDS_Binary_Operator", "IDSB"},
    {"IDS_Trinary_Operator", "IDST"},
    {"ID_Continue", "IDC"},
    {"ID_Start", "IDS"},
    {"Ideographic", "Ideo"},
    {"Join_Control", "Join_C"},
    {"Logical_Order_Exception", "LOE"},
    {"Lowercase", "Lower"},
    {"Math", nullptr},
    {"Noncharacter_Code_Point", "NChar"},
    {"Pattern_Syntax", "Pat_Syn"},
    {"Pattern_White_Space", "Pat_WS"},
    {"Quotation_Mark", "QMark"},
    {"Radical", nullptr},
    {"Regional_Indicator", "RI"},
    {"Sentence_Terminal", "STerm"},
    {"Soft_Dotted", "SD"},
    {"Terminal_Punctuation", "Term"},
    {"Unified_Ideograph", "UIdeo"},
    {"Uppercase", "Upper"},
    {"Variation_Selector", "VS"},
    {"White_Space", "space"},
    {"XID_Continue", "XIDC"},
    {"XID_Start", "XIDS"},
};

// ICU matches names loosely ("letter", "Letter", "L"); a pattern must spell one of the names exactly.
int32_t exactValue(UProperty property, const std::string& name) {
    // The loose lookup finds the value first, then each spelling ICU has for it is compared
    // exactly. For "letter" it finds the category whose names are "L" and "Letter", neither is
    // equal, and the name is refused.
    const int32_t value = u_getPropertyValueEnum(property, name.c_str());
    if (value == UCHAR_INVALID_CODE) return UCHAR_INVALID_CODE;
    for (int choice = 0; choice < 5; ++choice) {
        const char* spelled = u_getPropertyValueName(property, value, static_cast<UPropertyNameChoice>(choice));
        if (spelled && name == spelled) return value;
    }
    return UCHAR_INVALID_CODE;
}

icu::UnicodeSet propertyValueSet(UProperty property, int32_t value) {
    // For the general category the value is a bit mask, so one call can cover a whole family such
    // as all letters. For the other properties it is a single value.
    icu::UnicodeSet set;
    UErrorCode status = U_ZERO_ERROR;
    set.applyIntPropertyValue(property, value, status);
    return set;
}

icu::UnicodeSet propertySet(const QString& text) {
    const SyntaxError invalid{QStringLiteral("Invalid property name")};
    const std::string name = text.toStdString();
    // With an equals sign the left part must be one of three properties. Without one, the name is
    // tried as a general category, then as one of three special names, then as a binary property.
    const auto eq = name.find('=');
    if (eq != std::string::npos) {
        const std::string key = name.substr(0, eq);
        const std::string value = name.substr(eq + 1);
        UProperty property;
        if (key == "General_Category" || key == "gc")
            property = UCHAR_GENERAL_CATEGORY_MASK;
        else if (key == "Script" || key == "sc")
            property = UCHAR_SCRIPT;
        else if (key == "Script_Extensions" || key == "scx")
            property = UCHAR_SCRIPT_EXTENSIONS;
        else
            throw invalid;
        // Script_Extensions takes the same value names as Script, so the name is looked up under
        // Script and the set is then built from the extensions.
        const int32_t v = exactValue(property == UCHAR_SCRIPT_EXTENSIONS ? UCHAR_SCRIPT : property, value);
        if (v == UCHAR_INVALID_CODE) throw invalid;
        return propertyValueSet(property, v);
    }
    if (const int32_t v = exactValue(UCHAR_GENERAL_CATEGORY_MASK, name); v != UCHAR_INVALID_CODE)
        return propertyValueSet(UCHAR_GENERAL_CATEGORY_MASK, v);
    if (name == "Any") return icu::UnicodeSet(0, kMaxCp);
    if (name == "ASCII") return icu::UnicodeSet(0, 0x7F);
    if (name == "Assigned") {
        // Assigned is everything outside the category of unassigned code points, so that category
        // is fetched and inverted.
        icu::UnicodeSet set = propertyValueSet(UCHAR_GENERAL_CATEGORY_MASK, U_GC_CN_MASK);
        set.complement();
        return set;
    }
    // The table limits which binary properties are accepted. Others that ICU knows fall through to
    // the error. The value 1 asks for the characters that have the property.
    for (const BinaryProperty& p : kBinaryProperties)
        if (name == p.name || (p.alias && name == p.alias)) return propertyValueSet(u_getPropertyEnum(p.name), 1);
    throw invalid;
}

// ---- the syntax tree ----

enum class Kind {
    empty,
    character,
    set,
    dot,
    sequence,
    alternative,
    group,
    repeat,
    begin,
    end,
    wordBoundary,
    notWordBoundary,
    look,
    backReference
};

// One shape serves all kinds, and each kind reads just its own fields. Sequences and alternatives
// hold a list of kids, while group, repeat and look hold exactly one at index 0.
struct Node {
    Kind kind = Kind::empty;
    Cp character = 0;
    // An index into Compiled::sets, since the sets outlive the tree and are needed at match time.
    int set = -1;
    bool negate = false;
    std::vector<std::unique_ptr<Node>> kids;
    int group = 0; // a capturing group's number, or a back reference's
    QString name;  // a back reference by name, until the names are known
    int min = 0;
    // May be kUnbounded, in a repeat without an upper limit.
    int max = 0;
    bool greedy = true;
    int firstGroup = 0; // the groups inside a repeated atom: [firstGroup, lastGroup)
    int lastGroup = 0;
    bool behind = false;
};
using NodeRef = std::unique_ptr<Node>;

NodeRef node(Kind kind) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    return n;
}

// ---- the parser: ECMAScript's pattern grammar, with the web-compatible forms outside Unicode mode ----

struct Compiled;

// A recursive descent over the pattern with one cursor, i_: disjunction() calls alternative(),
// that calls term(), and term() reaches atom() and quantified(). Groups and lookarounds call back
// into disjunction(). It keeps a reference to the pattern, which must outlive it, and appends the
// sets it reads to the caller's vector.
class Parser {
public:
    Parser(const QString& pattern, RegExpFlags flags, std::vector<icu::UnicodeSet>& sets)
        : p_(pattern)
        , unicode_(flags.unicode)
        , ignoreCase_(!flags.caseSensitive)
        , sets_(sets) {
        prescan();
    }

    NodeRef parse() {
        NodeRef root = disjunction();
        // disjunction() stops at the end of the pattern or at a closing parenthesis. At the top
        // level no group is open, so any text left over starts with a parenthesis too many.
        if (i_ < p_.size()) fail(u"Unmatched ')'");
        // Names are resolved after the whole pattern is read, because \k<n> may stand before the
        // group it names.
        for (Node* ref : namedReferences_) {
            const auto it = names_.constFind(ref->name);
            if (it == names_.constEnd()) fail(u"Invalid named capture referenced");
            ref->group = *it;
        }
        return root;
    }
    int groups() const { return groupCount_; }

private:
    [[noreturn]] static void fail(const char16_t* why) { throw SyntaxError{QString::fromUtf16(why)}; }

    bool atEnd() const { return i_ >= p_.size(); }
    // Past the end this yields the null character, which equals none of the syntax characters the
    // callers compare with, so they can look ahead without a length check.
    QChar peek(qsizetype ahead = 0) const { return i_ + ahead < p_.size() ? p_[i_ + ahead] : QChar(); }
    bool lookingAt(QStringView s) const { return QStringView(p_).mid(i_).startsWith(s); }

    // The next character of the pattern: a code point in Unicode mode, a code unit outside it.
    Cp next() {
        // The caller must have checked that the pattern has not ended.
        const Cp c = p_[i_++].unicode();
        if (unicode_ && isHigh(c) && i_ < p_.size() && isLow(p_[i_].unicode())) return combine(c, p_[i_++].unicode());
        return c;
    }

    // The number of capturing groups and whether any has a name, known before the pattern is read: a back
    // reference may come before its group.
    void prescan() {
        bool inClass = false;
        for (qsizetype k = 0; k < p_.size(); ++k) {
            const QChar c = p_[k];
            // The character after a backslash is skipped both inside and outside a class, so an
            // escaped parenthesis opens no group and an escaped bracket closes no class.
            if (c == u'\\') {
                ++k;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u']') {
                inClass = false;
            } else if (!inClass && c == u'(') {
                // A parenthesis captures when no question mark follows, or when "?<" follows and
                // is not the start of a lookbehind. For (a)(?:b)(?<n>c)(?<=d) the total is 2 and
                // hasNames_ is set.
                if (k + 1 >= p_.size() || p_[k + 1] != u'?') {
                    ++totalGroups_;
                } else if (k + 3 < p_.size() && p_[k + 2] == u'<' && p_[k + 3] != u'=' && p_[k + 3] != u'!') {
                    ++totalGroups_;
                    hasNames_ = true;
                }
            }
        }
    }

    NodeRef disjunction() {
        // Every nested group or lookaround passes through here, so this one counter bounds the
        // recursion of the parser and of the compiler that later walks the tree. The top level
        // counts as 1, so 499 groups can be nested and the next one fails.
        if (++depth_ > kMaxNesting) fail(u"Regular expression too large");
        std::vector<NodeRef> alternatives;
        alternatives.push_back(alternative());
        while (!atEnd() && peek() == u'|') {
            ++i_;
            alternatives.push_back(alternative());
        }
        --depth_;
        // A lone alternative is returned bare, as alternative() does with a lone term. Thus (?:a)*
        // reaches emitRepeat() as a repeated plain character and gets the fast form.
        if (alternatives.size() == 1) return std::move(alternatives.front());
        NodeRef n = node(Kind::alternative);
        n->kids = std::move(alternatives);
        return n;
    }

    NodeRef alternative() {
        // With no terms, as in the right side of "a|", the sequence stays empty. It emits no
        // instructions and so matches the empty text.
        NodeRef n = node(Kind::sequence);
        while (!atEnd() && peek() != u'|' && peek() != u')')
            n->kids.push_back(term());
        if (n->kids.size() == 1) return std::move(n->kids.front());
        return n;
    }

    NodeRef term() {
        // The assertions return without going through quantified(), so a quantifier after one of
        // them is met by atom() as having nothing to repeat.
        const QChar c = peek();
        if (c == u'^') {
            ++i_;
            return node(Kind::begin);
        }
        if (c == u'$') {
            ++i_;
            return node(Kind::end);
        }
        if (c == u'\\' && (peek(1) == u'b' || peek(1) == u'B')) {
            i_ += 2;
            return node(c == u'\\' && p_[i_ - 1] == u'b' ? Kind::wordBoundary : Kind::notWordBoundary);
        }
        if (lookingAt(u"(?=") || lookingAt(u"(?!") || lookingAt(u"(?<=") || lookingAt(u"(?<!")) {
            const bool behind = peek(2) == u'<';
            // Moves to the character that tells positive from negative: three past the parenthesis
            // for "(?<=" and "(?<!", two for "(?=" and "(?!".
            i_ += behind ? 3 : 2;
            NodeRef look = node(Kind::look);
            look->behind = behind;
            look->negate = p_[i_++] == u'!';
            const int before = groupCount_;
            look->kids.push_back(disjunction());
            if (atEnd() || p_[i_] != u')') fail(u"Unterminated group");
            ++i_;
            // Outside Unicode mode a lookahead may be repeated, as browsers have always allowed.
            if (!behind && !unicode_) return quantified(std::move(look), before);
            // A lookaround returned here takes no quantifier. A following star is read as the next
            // atom and refused there.
            return look;
        }
        // The count must be taken before the atom is read, since reading it numbers the groups
        // inside.
        const int before = groupCount_;
        return quantified(atom(), before);
    }

    // Reads {n}, {n,} or {n,m} at the brace; false, and nothing read, when the text there is no such quantifier.
    bool braces(int& min, int& max) {
        qsizetype k = i_ + 1;
        const auto number = [this, &k](int& out) {
            const qsizetype from = k;
            std::int64_t v = 0;
            while (k < p_.size() && p_[k] >= u'0' && p_[k] <= u'9') {
                // Held at the largest int, so a long run of digits cannot overflow: 99999999999
                // becomes 2147483647.
                v = std::min<std::int64_t>(v * 10 + (p_[k].unicode() - u'0'), std::numeric_limits<int>::max());
                ++k;
            }
            out = static_cast<int>(v);
            return k > from;
        };
        if (!number(min)) return false;
        // A single number means exactly that many, so {3} gives 3 and 3. With a comma but no
        // second number, as in {3,}, the upper limit becomes unbounded. {,3} has already failed
        // for want of a first number.
        max = min;
        if (k < p_.size() && p_[k] == u',') {
            ++k;
            if (!number(max)) max = kUnbounded;
        }
        if (k >= p_.size() || p_[k] != u'}') return false;
        i_ = k + 1;
        return true;
    }

    NodeRef quantified(NodeRef atom, int groupsBefore) {
        if (atEnd()) return atom;
        int min = 0;
        int max = 0;
        const QChar c = peek();
        if (c == u'*') {
            max = kUnbounded;
        } else if (c == u'+') {
            min = 1;
            max = kUnbounded;
        } else if (c == u'?') {
            max = 1;
        } else if (c == u'{') {
            if (!braces(min, max)) {
                // Outside Unicode mode the brace is left unread, and the next term takes it as a
                // literal character, so "a{x" matches those three characters.
                if (unicode_) fail(u"Incomplete quantifier");
                return atom;
            }
            // braces() has moved past the closing brace, while the one-character quantifiers are
            // still unread. Stepping back lets the increment below serve both.
            --i_;
        } else {
            return atom;
        }
        ++i_;
        // The unbounded mark is negative, so without the first test {2,} would look like a range
        // out of order.
        if (max != kUnbounded && min > max) fail(u"numbers out of order in {} quantifier");
        NodeRef r = node(Kind::repeat);
        r->min = min;
        r->max = max;
        if (!atEnd() && peek() == u'?') {
            r->greedy = false;
            ++i_;
        }
        // In (a)(b(c))* one group was open before the atom and three after it, so the range is 2
        // up to but not including 4: the two groups that each round must clear.
        r->firstGroup = groupsBefore + 1;
        r->lastGroup = groupCount_ + 1;
        r->kids.push_back(std::move(atom));
        return r;
    }

    NodeRef character(Cp c) {
        NodeRef n = node(Kind::character);
        n->character = c;
        return n;
    }

    NodeRef setNode(icu::UnicodeSet set, bool negate) {
        NodeRef n = node(Kind::set);
        // Nothing is added to a set once its node exists, so it can be frozen, which also makes
        // contains() faster at match time.
        set.freeze();
        sets_.push_back(std::move(set));
        n->set = static_cast<int>(sets_.size() - 1);
        n->negate = negate;
        return n;
    }

    NodeRef atom() {
        const QChar c = peek();
        switch (c.unicode()) {
        case u'.':
            ++i_;
            return node(Kind::dot);
        case u'(':
            return group();
        case u'[':
            return characterClass();
        case u'\\':
            return atomEscape();
        case u'*':
        case u'+':
        case u'?':
            fail(u"Nothing to repeat");
        case u'{': {
            if (unicode_) fail(u"Lone quantifier brackets");
            int min = 0;
            int max = 0;
            const qsizetype at = i_;
            // Outside Unicode mode a brace that forms a full quantifier, as in "{2}" at the start,
            // is still an error. One that does not is an ordinary character.
            if (braces(min, max)) fail(u"Nothing to repeat");
            i_ = at + 1;
            return character(u'{');
        }
        case u'}':
        case u']':
            if (unicode_) fail(u"Lone quantifier brackets");
            ++i_;
            return character(c.unicode());
        default:
            return character(next());
        }
    }

    bool nameStart(Cp c) const {
        return c == u'$' || c == u'_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START);
    }
    bool namePart(Cp c) const {
        // The two joiner characters are allowed after the first position. The underscore needs no
        // mention here, because it has the ID_Continue property.
        return c == u'$' || c == 0x200C || c == 0x200D ||
               u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE);
    }

    // A group name at "<", up to and past its ">".
    QString groupName() {
        if (atEnd() || p_[i_] != u'<') fail(u"Invalid capture group name");
        ++i_;
        QString name;
        // Names are read by code point in both modes, so a letter outside the basic plane is
        // tested as one character. The old mode is put back on each way out.
        const bool wasUnicode = std::exchange(unicode_, true);
        while (!atEnd() && p_[i_] != u'>') {
            const Cp c = next();
            if (name.isEmpty() ? !nameStart(c) : !namePart(c)) {
                unicode_ = wasUnicode;
                fail(u"Invalid capture group name");
            }
            name += QString::fromUcs4(&c, 1);
        }
        unicode_ = wasUnicode;
        if (atEnd() || name.isEmpty()) fail(u"Invalid capture group name");
        ++i_;
        return name;
    }

    NodeRef group() {
        ++i_;
        NodeRef n;
        if (lookingAt(u"?:")) {
            i_ += 2;
            NodeRef inner = disjunction();
            if (atEnd() || p_[i_] != u')') fail(u"Unterminated group");
            ++i_;
            // No node is made for a non-capturing group, so its content stands directly where the
            // group stood.
            return inner;
        }
        n = node(Kind::group);
        if (peek() == u'?') {
            if (peek(1) != u'<') fail(u"Invalid group");
            ++i_;
            // The number is given at the opening parenthesis, before the content is read, so in
            // ((a)b) the outer group is 1 and the inner one is 2.
            n->group = ++groupCount_;
            const QString name = groupName();
            if (names_.contains(name)) fail(u"Duplicate capture group name");
            names_.insert(name, n->group);
        } else {
            n->group = ++groupCount_;
        }
        n->kids.push_back(disjunction());
        if (atEnd() || p_[i_] != u')') fail(u"Unterminated group");
        ++i_;
        return n;
    }

    // Up to three octal digits whose value fits a byte: the escapes of old patterns outside Unicode mode.
    Cp legacyOctal() {
        Cp v = p_[i_++].unicode() - u'0';
        // A first digit above 3 leaves room for one more digit, otherwise two. \377 is 255, while
        // \400 is read as \40, value 32, followed by the character 0. The callers make sure that
        // the first digit is octal.
        const int more = v <= 3 ? 2 : 1;
        for (int k = 0; k < more && !atEnd() && p_[i_] >= u'0' && p_[i_] <= u'7'; ++k)
            v = v * 8 + (p_[i_++].unicode() - u'0');
        return v;
    }

    bool hex(int digits, Cp& out) {
        // Needs exactly this many digits. On failure the cursor and out are left alone, which lets
        // the callers fall back to another reading.
        if (i_ + digits > p_.size()) return false;
        Cp v = 0;
        for (int k = 0; k < digits; ++k) {
            const int h = hexValue(p_[i_ + k]);
            if (h < 0) return false;
            v = v * 16 + h;
        }
        i_ += digits;
        out = v;
        return true;
    }

    // \u escapes: four digits (in Unicode mode a pair of them may form one code point) or, in Unicode mode, {…}.
    bool unicodeEscape(Cp& out) {
        if (unicode_ && !atEnd() && p_[i_] == u'{') {
            qsizetype k = i_ + 1;
            Cp v = 0;
            while (k < p_.size() && hexValue(p_[k]) >= 0) {
                v = v * 16 + hexValue(p_[k]);
                // Tested after each digit, so the value cannot overflow however many digits are
                // written, and leading zeros do no harm.
                if (v > kMaxCp) fail(u"Invalid Unicode escape");
                ++k;
            }
            if (k == i_ + 1 || k >= p_.size() || p_[k] != u'}') fail(u"Invalid Unicode escape");
            i_ = k + 1;
            out = v;
            return true;
        }
        if (!hex(4, out)) {
            if (unicode_) fail(u"Invalid Unicode escape");
            return false;
        }
        if (unicode_ && isHigh(out) && lookingAt(u"\\u")) {
            const qsizetype at = i_;
            i_ += 2;
            Cp low = 0;
            if (hex(4, low) && isLow(low))
                out = combine(out, low);
            else
                i_ = at;
        }
        return true;
    }

    static bool syntaxCharacter(Cp c) {
        // The range test comes first because the cast to 16 bits would turn a large code point
        // into some other character.
        return c < 128 && QStringView(u"^$\\.*+?()[]{}|/").contains(QChar(static_cast<char16_t>(c)));
    }

    // The escapes that stand for one character, at the character after the backslash. Outside Unicode mode an
    // escape that is none of them stands for the character itself.
    Cp characterEscape(bool inClass) {
        const QChar c = p_[i_];
        switch (c.unicode()) {
        case u'f':
            ++i_;
            return 0x0C;
        case u'n':
            ++i_;
            return u'\n';
        case u'r':
            ++i_;
            return u'\r';
        case u't':
            ++i_;
            return u'\t';
        case u'v':
            ++i_;
            return 0x0B;
        case u'c': {
            const QChar letter = peek(1);
            const bool ascii = (letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z');
            if (ascii || (inClass && !unicode_ && ((letter >= u'0' && letter <= u'9') || letter == u'_'))) {
                // The low five bits give the control character for either letter case: J is 74 and
                // j is 106, and both leave 10, the line feed.
                i_ += 2;
                return letter.unicode() % 32;
            }
            if (unicode_) fail(u"Invalid unicode escape");
            // The backslash stands for itself and the c is read next.
            return u'\\';
        }
        case u'x': {
            ++i_;
            Cp v = 0;
            // Without two hex digits the cursor is just past the x, so \xZ1 matches the text xZ1.
            if (hex(2, v)) return v;
            if (unicode_) fail(u"Invalid escape");
            return u'x';
        }
        case u'u': {
            ++i_;
            Cp v = 0;
            if (unicodeEscape(v)) return v;
            return u'u';
        }
        case u'0':
            // Zero alone is the null character. Before another digit it starts an octal escape, so
            // \08 is read as the null character followed by 8.
            if (!(peek(1) >= u'0' && peek(1) <= u'9')) {
                ++i_;
                return 0;
            }
            if (unicode_) fail(u"Invalid decimal escape");
            return legacyOctal();
        default:
            break;
        }
        if (c >= u'1' && c <= u'9') {
            if (unicode_) fail(inClass ? u"Invalid class escape" : u"Invalid escape");
            // 8 and 9 are not octal digits and stand for themselves. Outside a class a number
            // reaches this point when it is larger than the count of groups.
            if (c >= u'8') {
                ++i_;
                return c.unicode();
            }
            return legacyOctal();
        }
        const Cp e = next();
        // Unicode mode allows a backslash before syntax characters alone, and before a hyphen
        // inside a class.
        if (unicode_ && !syntaxCharacter(e) && !(inClass && e == u'-')) fail(u"Invalid escape");
        return e;
    }

    // \d \s \w and their complements, and in Unicode mode \p{…} and \P{…}; false at any other escape.
    bool classEscape(icu::UnicodeSet& out) {
        const QChar c = p_[i_];
        const char16_t lower = c.toLower().unicode();
        if (lower == u'd' || lower == u's' || lower == u'w') {
            ++i_;
            out.clear();
            if (lower == u'd') {
                out.add(u'0', u'9');
            } else if (lower == u's') {
                for (const Cp s :
                     {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF})
                    out.add(s);
                out.add(0x2000, 0x200A);
            } else {
                out.add(u'a', u'z').add(u'A', u'Z').add(u'0', u'9').add(u'_');
                // Ignoring case in Unicode mode, the long s and the Kelvin sign are word characters too.
                if (unicode_ && ignoreCase_) out.add(0x17F).add(0x212A);
            }
            // The complement comes after the two extra word characters are added. Otherwise \W
            // would hold U+017F, and inSet(), which also tries the characters sharing a case,
            // would let the letter s match \W.
            if (c.isUpper()) out.complement();
            return true;
        }
        if (unicode_ && (c == u'p' || c == u'P')) {
            ++i_;
            if (atEnd() || p_[i_] != u'{') fail(u"Invalid property name");
            const qsizetype close = p_.indexOf(u'}', i_);
            if (close < 0) fail(u"Invalid property name");
            const QString name = p_.mid(i_ + 1, close - i_ - 1);
            for (const QChar n : name)
                if (!(n.isLetterOrNumber() && n.unicode() < 128) && n != u'_' && n != u'=')
                    fail(u"Invalid property name");
            try {
                out = propertySet(name);
            } catch (const SyntaxError&) {
                fail(u"Invalid property name");
            }
            if (c == u'P') out.complement();
            // The matcher tests one character at a time, so strings in a set could not be matched.
            out.removeAllStrings();
            i_ = close + 1;
            return true;
        }
        return false;
    }

    NodeRef atomEscape() {
        ++i_;
        if (atEnd()) fail(u"\\ at end of pattern");
        icu::UnicodeSet set;
        if (classEscape(set)) return setNode(std::move(set), false);
        const QChar c = p_[i_];
        // In a pattern without named groups and outside Unicode mode, \k is no reference and falls
        // through to mean the letter k.
        if (c == u'k' && (unicode_ || hasNames_)) {
            ++i_;
            NodeRef ref = node(Kind::backReference);
            ref->name = groupName();
            namedReferences_.push_back(ref.get());
            return ref;
        }
        if (c >= u'1' && c <= u'9') {
            const qsizetype at = i_;
            std::int64_t n = 0;
            while (!atEnd() && p_[i_] >= u'0' && p_[i_] <= u'9') {
                // The cap prevents overflow and stays above the number of any group a realistic
                // pattern has.
                n = std::min<std::int64_t>(n * 10 + (p_[i_].unicode() - u'0'), 1'000'000);
                ++i_;
            }
            // Compares with the total from prescan(), not with the groups read so far, so \2(a)(b)
            // is a reference to the second group.
            if (n <= totalGroups_) {
                NodeRef ref = node(Kind::backReference);
                ref->group = static_cast<int>(n);
                return ref;
            }
            // The digits are read again as an escape. With one group, \12 is no reference and
            // becomes octal 12, the line feed. Unicode mode refuses it there.
            i_ = at;
        }
        return character(characterEscape(false));
    }

    // One member of a class: a character, or a set for a class escape.
    bool classAtom(Cp& c, icu::UnicodeSet& set) {
        if (p_[i_] != u'\\') {
            c = next();
            return false;
        }
        ++i_;
        if (atEnd()) fail(u"\\ at end of pattern");
        // Inside a class \b is the backspace character, while outside one term() has taken it as a
        // word boundary.
        if (p_[i_] == u'b') {
            ++i_;
            c = 0x08;
            return false;
        }
        if (classEscape(set)) return true;
        c = characterEscape(true);
        return false;
    }

    NodeRef characterClass() {
        ++i_;
        bool negate = false;
        if (!atEnd() && p_[i_] == u'^') {
            negate = true;
            ++i_;
        }
        icu::UnicodeSet members;
        for (;;) {
            if (atEnd()) fail(u"Unterminated character class");
            // A bracket right after the opening ends the class at once, so [] holds nothing and
            // matches no character, and [^] matches any one character.
            if (p_[i_] == u']') {
                ++i_;
                break;
            }
            Cp from = 0;
            icu::UnicodeSet fromSet;
            const bool fromIsSet = classAtom(from, fromSet);
            // A hyphen makes a range when something other than the closing bracket follows it. In
            // [a-] it is left for the next turn, which adds it as a character.
            if (!atEnd() && p_[i_] == u'-' && i_ + 1 < p_.size() && p_[i_ + 1] != u']') {
                ++i_;
                Cp to = 0;
                icu::UnicodeSet toSet;
                const bool toIsSet = classAtom(to, toSet);
                // A class escape cannot be the end of a range. Outside Unicode mode [\w-z]
                // therefore means the word characters, the hyphen and z.
                if (fromIsSet || toIsSet) {
                    if (unicode_) fail(u"Invalid character class");
                    fromIsSet ? members.addAll(fromSet) : members.add(from);
                    members.add(u'-');
                    toIsSet ? members.addAll(toSet) : members.add(to);
                    continue;
                }
                if (from > to) fail(u"Range out of order in character class");
                members.add(from, to);
                continue;
            }
            fromIsSet ? members.addAll(fromSet) : members.add(from);
        }
        // The negation is kept beside the set rather than applied to it, because it must come
        // after the case comparison. Ignoring case, [^a] has to refuse A, which an inverted set
        // would contain.
        return setNode(std::move(members), negate);
    }

    const QString& p_;
    qsizetype i_ = 0;
    bool unicode_;
    bool ignoreCase_;
    std::vector<icu::UnicodeSet>& sets_;
    // Groups in the whole pattern, known from prescan(). groupCount_ below is the number opened so
    // far and reaches this total during parsing.
    int totalGroups_ = 0;
    bool hasNames_ = false;
    int groupCount_ = 0;
    int depth_ = 0;
    QHash<QString, int> names_;
    // Borrowed pointers to nodes the tree owns. Moving a NodeRef does not move its node, so they
    // stay valid until parse() has resolved them.
    std::vector<Node*> namedReferences_;
};

// ---- the program: a backtracking machine over the text's code units ----

enum class Op : std::uint8_t {
    character,
    set,
    dot,
    split,
    jump,
    save,
    begin,
    end,
    wordBoundary,
    notWordBoundary,
    backReference,
    look,
    lookEnd,
    loopInit,
    loopHead,
    loopBody,
    loopTail,
    star,
    match
};

// The meaning of a to d depends on op. A split goes to a first and keeps b for later, and jump and
// look continue at a. For star and loopHead, b is the least count and c the most, and loopHead
// leaves to d. loopBody clears slots b up to c. loopTail returns to b and has the least count in
// c.
struct Inst {
    Op op;
    bool backward = false;
    bool flag = false; // greedy (loops), negative (lookaround), negated (sets)
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    Cp character = 0;
};

// Filled by compile() and constant from then on, so several searches can share one program.
struct Compiled {
    std::vector<Inst> program;
    std::vector<icu::UnicodeSet> sets;
    int groups = 0;
    int loops = 0;
    bool anchored = false; // starts with ^ outside multi-line mode: only a search from the start can match
    RegExpFlags flags;
};

class Compiler {
public:
    Compiler(Compiled& out)
        : out_(out) {}

    void emit(const Node& n, bool backward) {
        auto& prog = out_.program;
        // The reference returned points into the vector and dies with the next instruction added.
        // Targets that are known later are therefore patched by index.
        const auto add = [&prog, backward](Op op) -> Inst& {
            prog.push_back(Inst{.op = op, .backward = backward});
            return prog.back();
        };
        switch (n.kind) {
        case Kind::empty:
            return;
        case Kind::character:
            add(Op::character).character = canonical(n.character);
            return;
        case Kind::set: {
            Inst& in = add(Op::set);
            in.a = n.set;
            in.flag = n.negate;
            return;
        }
        case Kind::dot:
            add(Op::dot);
            return;
        case Kind::sequence:
            // In a lookbehind the text is read from right to left, so the last term has to be
            // matched first.
            if (backward)
                for (auto it = n.kids.rbegin(); it != n.kids.rend(); ++it)
                    emit(**it, backward);
            else
                for (const auto& kid : n.kids)
                    emit(*kid, backward);
            return;
        case Kind::alternative: {
            // For a|b|c the layout is: 0 split to 1 or 3, 1 a, 2 jump to 7, 3 split to 4 or 6, 4
            // b, 5 jump to 7, 6 c. The jump targets are filled in at the end, when the address
            // after the last alternative is known.
            std::vector<std::size_t> jumps;
            for (std::size_t k = 0; k < n.kids.size(); ++k) {
                std::size_t split = 0;
                const bool last = k + 1 == n.kids.size();
                if (!last) {
                    split = prog.size();
                    add(Op::split).a = static_cast<int>(split + 1);
                }
                emit(*n.kids[k], backward);
                if (!last) {
                    jumps.push_back(prog.size());
                    add(Op::jump);
                    prog[split].b = static_cast<int>(prog.size());
                }
            }
            for (const std::size_t j : jumps)
                prog[j].a = static_cast<int>(prog.size());
            return;
        }
        case Kind::group: {
            // Read right to left, a group's end is reached first.
            const int open = 2 * n.group;
            // Group n keeps its start in slot 2n and its end in slot 2n + 1. Swapping the two
            // saves in a lookbehind keeps start before end, whichever way the text is read.
            add(Op::save).a = backward ? open + 1 : open;
            emit(*n.kids[0], backward);
            add(Op::save).a = backward ? open : open + 1;
            return;
        }
        case Kind::repeat:
            emitRepeat(n, backward);
            return;
        case Kind::begin:
            add(Op::begin);
            return;
        case Kind::end:
            add(Op::end);
            return;
        case Kind::wordBoundary:
            add(Op::wordBoundary);
            return;
        case Kind::notWordBoundary:
            add(Op::notWordBoundary);
            return;
        case Kind::look: {
            const std::size_t at = prog.size();
            add(Op::look).flag = n.negate;
            // The body takes the direction of this lookaround, not of the one around it, so a
            // lookahead inside a lookbehind still reads forward.
            emit(*n.kids[0], n.behind);
            add(Op::lookEnd);
            // The outer run continues past the body, which look() runs separately up to lookEnd.
            prog[at].a = static_cast<int>(prog.size());
            return;
        }
        case Kind::backReference:
            add(Op::backReference).a = n.group;
            return;
        }
    }

private:
    Cp canonical(Cp c) const {
        if (out_.flags.caseSensitive) return c;
        return out_.flags.unicode ? foldCanonical(c) : upperCanonical(c);
    }

    void emitRepeat(const Node& n, bool backward) {
        auto& prog = out_.program;
        const Node& atom = *n.kids[0];
        // A repeat of zero emits nothing, so groups inside it stay unset and references to them
        // match the empty text.
        if (n.max == 0) return;
        if (n.min == 1 && n.max == 1) return emit(atom, backward);
        if (atom.kind == Kind::character || atom.kind == Kind::set || atom.kind == Kind::dot) {
            // The atom is one instruction and always follows its star directly. star(),
            // backtrack() and mayStartAt() all rely on finding it at the next index.
            prog.push_back(Inst{.op = Op::star, .backward = backward, .flag = n.greedy, .b = n.min, .c = n.max});
            emit(atom, backward);
            return;
        }
        // The number is taken before the atom is emitted, so nested loops get registers of their
        // own. For (?:ab){2,3} the layout is 0 loopInit, 1 loopHead, 2 loopBody, 3 a, 4 b, 5
        // loopTail, and the head leaves to 6.
        const int loop = out_.loops++;
        prog.push_back(Inst{.op = Op::loopInit, .a = loop});
        const std::size_t head = prog.size();
        prog.push_back(Inst{.op = Op::loopHead, .flag = n.greedy, .a = loop, .b = n.min, .c = n.max});
        prog.push_back(Inst{.op = Op::loopBody, .a = loop, .b = 2 * n.firstGroup, .c = 2 * n.lastGroup});
        emit(atom, backward);
        prog.push_back(Inst{.op = Op::loopTail, .a = loop, .b = static_cast<int>(head), .c = n.min});
        prog[head].d = static_cast<int>(prog.size());
    }

    Compiled& out_;
};

std::shared_ptr<const Compiled> compile(const QString& pattern, RegExpFlags flags) {
    auto out = std::make_shared<Compiled>();
    out->flags = flags;
    Parser parser(pattern, flags, out->sets);
    const NodeRef root = parser.parse();
    out->groups = parser.groups();
    Compiler(*out).emit(*root, false);
    out->program.push_back(Inst{.op = Op::match});
    // Comes after match is added, so that even an empty pattern has a first instruction. ^a|b
    // starts with a split and is not anchored, which is right, since b may match anywhere.
    out->anchored = !flags.multiLine && out->program.front().op == Op::begin;
    return out;
}

// ---- the matcher ----

class Matcher {
public:
    // Keeps a reference to the program and a pointer into the text, so both must outlive the
    // matcher.
    Matcher(const Compiled& c, const QString& text)
        : c_(c)
        , t_(reinterpret_cast<const char16_t*>(text.utf16()))
        , n_(static_cast<int>(text.size()))
        , unicode_(c.flags.unicode)
        , ignoreCase_(!c.flags.caseSensitive) {}

    bool search() {
        // Registers hold two slots per group and then two per loop: the rounds done and the
        // position where the current round began. Slots 0 and 1 are never written, as groups count
        // from 1 and the search gives just yes or no.
        const int slots = 2 * (c_.groups + 1);
        loopBase_ = slots;
        std::vector<int> regs;
        // A pattern that starts with one plain character looks for it as a text search does.
        const Inst& first = c_.program.front();
        // Below 0xD800 the character is one code unit and no surrogate, so a plain search for that
        // unit finds exactly the places where it can match, in either mode.
        const bool literal = first.op == Op::character && !ignoreCase_ && first.character < 0xD800;
        const QStringView text(t_, n_);
        // The end of the text is a start position too, so that an empty match is possible there
        // and in an empty text.
        for (int start = 0; start <= n_;) {
            if (literal && !c_.anchored) {
                start = static_cast<int>(text.indexOf(QChar(static_cast<char16_t>(first.character)), start));
                if (start < 0) break;
            }
            if (mayStartAt(start)) {
                // Each start begins with unset groups and loops. The step count is not reset, so
                // all the starts share one budget.
                regs.assign(slots + 2 * c_.loops, -1);
                stack_.clear();
                if (run(0, start, regs)) return true;
            }
            if (c_.anchored) break;
            // In Unicode mode a surrogate pair is stepped over whole, so no match begins in its
            // middle.
            start += unicode_ && start + 1 < n_ && isHigh(t_[start]) && isLow(t_[start + 1]) ? 2 : 1;
        }
        return false;
    }

private:
    enum class Entry : std::uint8_t { undo, choice, star };
    // For an undo, pc is the register's slot. For a choice, pc and pos say where to resume. For a
    // star, pc is the star instruction, pos the position reached and count the characters taken so
    // far.
    struct Frame {
        Entry kind;
        int pc;
        int pos; // the old value for an undo
        int count;
    };

    // Gives the character next to pos in the given direction, and in next the position beyond it.
    // At the edge of the text it returns false and leaves next as it was.
    bool read(int pos, bool backward, Cp& c, int& next) const {
        if (backward) {
            if (pos <= 0) return false;
            c = t_[pos - 1];
            next = pos - 1;
            if (unicode_ && isLow(c) && pos >= 2 && isHigh(t_[pos - 2])) {
                c = combine(t_[pos - 2], c);
                next = pos - 2;
            }
            return true;
        }
        if (pos >= n_) return false;
        c = t_[pos];
        next = pos + 1;
        if (unicode_ && isHigh(c) && pos + 1 < n_ && isLow(t_[pos + 1])) {
            c = combine(c, t_[pos + 1]);
            next = pos + 2;
        }
        return true;
    }

    // Callers must check first that case is ignored, because this folds regardless.
    Cp canonical(Cp c) const { return unicode_ ? foldCanonical(c) : upperCanonical(c); }

    bool inSet(const Inst& in, Cp c) const {
        const icu::UnicodeSet& set = c_.sets[in.a];
        bool found = set.contains(static_cast<UChar32>(c));
        // The set holds characters as the pattern wrote them, not folded, so the others that share
        // the character's case are tried as well. For text K and the class [k] the direct test
        // fails and the group supplies k.
        if (!found && ignoreCase_)
            if (const auto* group = (unicode_ ? foldGroups() : upperGroups()).of(canonical(c)))
                for (const Cp m : *group)
                    if (set.contains(static_cast<UChar32>(m))) {
                        found = true;
                        break;
                    }
        // The negation is applied last, to the result of both tests.
        return found != in.flag;
    }

    // One character of a character, set or dot instruction at pos.
    bool single(const Inst& in, int pos, int& next) const {
        Cp c = 0;
        if (!read(pos, in.backward, c, next)) return false;
        switch (in.op) {
        case Op::character:
            return (ignoreCase_ ? canonical(c) : c) == in.character;
        case Op::set:
            return inSet(in, c);
        case Op::dot:
            return c_.flags.dotAll || !isLineTerminator(c);
        default:
            return false;
        }
    }

    // Whether the pattern's first character can be at start: a search through a long text skips the other starts
    // without running the machine.
    bool mayStartAt(int start) const {
        const Inst* first = &c_.program.front();
        if (first->op == Op::star) {
            // A repeat that may take nothing says nothing about the first character. With a least
            // count of 1 or more the atom must match here, so the next instruction can be tested
            // in its place.
            if (first->b == 0) return true;
            ++first;
        }
        // Splits, saves and assertions do not tell what the first character is, so the machine has
        // to decide.
        if (first->op != Op::character && first->op != Op::set && first->op != Op::dot) return true;
        int next = 0;
        return single(*first, start, next);
    }

    bool isWord(int at) const {
        // Positions outside the text count as non-word, which makes a boundary at either end of a
        // text that begins or ends with a word character.
        if (at < 0 || at >= n_) return false;
        const Cp c = t_[at];
        return isAsciiWord(c) || (unicode_ && ignoreCase_ && (c == 0x17F || c == 0x212A));
    }

    bool sameText(int a, int b, int length) const {
        if (!ignoreCase_) return std::equal(t_ + a, t_ + a + length, t_ + b);
        for (int k = 0; k < length;) {
            Cp x = 0;
            Cp y = 0;
            int nx = 0;
            int ny = 0;
            read(a + k, false, x, nx);
            read(b + k, false, y, ny);
            // Both sides must use up the same number of units as well as fold alike, since k
            // advances by one amount for both. The caller has checked that both ranges lie inside
            // the text.
            if (nx - a != ny - b || canonical(x) != canonical(y)) return false;
            k = nx - a;
        }
        return true;
    }

    void set(std::vector<int>& regs, int slot, int value) {
        // An unchanged register needs no undo record, which keeps the stack small in loops that
        // clear groups already unset.
        if (regs[slot] == value) return;
        push({Entry::undo, slot, regs[slot], 0});
        regs[slot] = value;
    }

    void push(const Frame& f) {
        if (stack_.size() >= kMaxBacktrack) failCall(QStringLiteral("RegExp: the text is too long for this pattern"));
        stack_.push_back(f);
    }

    void step() {
        if (++steps_ > kMaxSteps) failCall(QStringLiteral("RegExp: the match takes too many steps"));
    }

    // A back reference to a group not set matches the empty text.
    bool backReference(const Inst& in, int& pos, const std::vector<int>& regs) {
        const int from = regs[2 * in.a];
        const int to = regs[2 * in.a + 1];
        // This also covers a reference inside its own group, as in (a\1), where the start is set
        // but the end is not yet.
        if (from < 0 || to < 0) return true;
        const int length = to - from;
        if (in.backward) {
            const bool ok = pos - length >= 0 && sameText(from, pos - length, length);
            // The position moves even when the comparison fails. That does no harm, because a
            // failed instruction is followed by backtracking, which replaces it.
            pos -= length;
            return ok;
        }
        const bool ok = pos + length <= n_ && sameText(from, pos, length);
        pos += length;
        return ok;
    }

    // A lookaround runs to its end on its own; a positive one keeps the groups it set.
    bool look(const Inst& in, int pc, int pos, std::vector<int>& regs) {
        // The body works on a copy, so nothing it sets reaches the outer registers unless it is
        // copied back below.
        std::vector<int> inner = regs;
        const bool found = run(pc + 1, pos, inner);
        if (in.flag) return !found;
        if (!found) return false;
        // The undo records of the inner run are gone by now. Copying through set() writes new
        // ones, so that a later failure outside the lookaround can take the groups back.
        for (std::size_t k = 0; k < regs.size(); ++k)
            set(regs, static_cast<int>(k), inner[k]);
        return true;
    }

    // Where a counted loop goes from its head: out past its most, in below its least, else both ways, greedy first
    // unless lazy. Yields the next instruction.
    int loopHead(const Inst& in, int pc, int pos, const std::vector<int>& regs) {
        // The rounds completed so far. While they are below the least count no choice is pushed,
        // since leaving early is not allowed.
        const int count = regs[loopBase_ + 2 * in.a];
        if (in.c != kUnbounded && count >= in.c) return in.d;
        if (count < in.b) return pc + 1;
        if (in.flag) {
            push({Entry::choice, in.d, pos, 0});
            return pc + 1;
        }
        push({Entry::choice, pc + 1, pos, 0});
        return in.d;
    }

    // A repeated single atom takes as many as it may at once and backtracks one at a time.
    bool star(const Inst& in, int pc, int& pos) {
        const Inst& atom = c_.program[pc + 1];
        int count = 0;
        int next = 0;
        // The greedy form tries for its most, the lazy form for just its least. For a{1,3} on aaaa
        // the greedy form takes 3, the lazy form 1.
        const int wanted = in.flag ? in.c : in.b;
        while ((wanted == kUnbounded || count < wanted) && single(atom, pos, next)) {
            step();
            pos = next;
            ++count;
        }
        const bool ok = count >= in.b;
        // A frame is pushed only if another count is still possible: fewer for greedy, more for
        // lazy. An atom always uses up at least one unit, so no check for empty rounds is needed
        // here, unlike in loopTail.
        if (ok && (in.flag ? count > in.b : (in.c == kUnbounded || count < in.c))) push({Entry::star, pc, pos, count});
        return ok;
    }

    bool run(int pc, int pos, std::vector<int>& regs) {
        // Frames below this mark belong to an outer run. An inner run for a lookaround must not
        // resume them, so backtrack() stops here.
        const std::size_t base = stack_.size();
        for (;;) {
            step();
            const Inst& in = c_.program[pc];
            bool ok = true;
            switch (in.op) {
            case Op::character:
            case Op::set:
            case Op::dot: {
                int next = 0;
                ok = single(in, pos, next);
                // On failure next may still be 0. The wrong position is never used, as backtrack()
                // sets a new one or the run ends.
                pos = next;
                ++pc;
                break;
            }
            case Op::split:
                push({Entry::choice, in.b, pos, 0});
                pc = in.a;
                break;
            case Op::jump:
                pc = in.a;
                break;
            case Op::save:
                set(regs, in.a, pos);
                ++pc;
                break;
            case Op::begin:
                ok = pos == 0 || (c_.flags.multiLine && isLineTerminator(t_[pos - 1]));
                ++pc;
                break;
            case Op::end:
                ok = pos == n_ || (c_.flags.multiLine && isLineTerminator(t_[pos]));
                ++pc;
                break;
            case Op::wordBoundary:
            case Op::notWordBoundary:
                ok = (isWord(pos - 1) != isWord(pos)) == (in.op == Op::wordBoundary);
                ++pc;
                break;
            case Op::backReference:
                ok = backReference(in, pos, regs);
                ++pc;
                break;
            case Op::look:
                ok = look(in, pc, pos, regs);
                pc = in.a;
                break;
            case Op::lookEnd:
                // Once a lookaround has succeeded its other ways are dropped, so a failure after
                // it cannot go back inside and try a different match.
                stack_.resize(base);
                return true;
            case Op::match:
                return true;
            case Op::loopInit:
                set(regs, loopBase_ + 2 * in.a, 0);
                ++pc;
                break;
            case Op::loopHead:
                pc = loopHead(in, pc, pos, regs);
                break;
            case Op::loopBody:
                // Each round starts with the groups inside unset.
                for (int slot = in.b; slot < in.c; ++slot)
                    set(regs, slot, -1);
                set(regs, loopBase_ + 2 * in.a + 1, pos);
                ++pc;
                break;
            case Op::loopTail: {
                // The count does not include the round just ending. For (?:a?)* on the text b the
                // first round takes nothing, count 0 meets the least count 0, and the path fails
                // back to the exit pushed at the head. Without this the loop would never end.
                const int count = regs[loopBase_ + 2 * in.a];
                // A round beyond the minimum that took nothing ends the loop's tries on this path.
                ok = !(count >= in.c && pos == regs[loopBase_ + 2 * in.a + 1]);
                set(regs, loopBase_ + 2 * in.a, count + 1);
                pc = in.b;
                break;
            }
            case Op::star:
                ok = star(in, pc, pos);
                // Steps over both the star and the atom it has already run.
                pc += 2;
                break;
            }
            if (ok) continue;
            if (!backtrack(base, pc, pos, regs)) return false;
        }
    }

    // Undoes back to the newest choice and takes it; false when none is left above base.
    bool backtrack(std::size_t base, int& pc, int& pos, std::vector<int>& regs) {
        while (stack_.size() > base) {
            step();
            const Frame f = stack_.back();
            stack_.pop_back();
            switch (f.kind) {
            case Entry::undo:
                // Registers return to their old values newest first, so on reaching a choice they
                // are as they were when it was pushed.
                regs[f.pc] = f.pos;
                continue;
            case Entry::choice:
                pc = f.pc;
                pos = f.pos;
                return true;
            case Entry::star: {
                const Inst& in = c_.program[f.pc];
                const Inst& atom = c_.program[f.pc + 1];
                int count = f.count;
                int at = f.pos;
                if (in.flag) {
                    // Give back one character, the way it was taken.
                    Cp c = 0;
                    int back = 0;
                    read(at, !atom.backward, c, back);
                    at = back;
                    --count;
                    // The frame goes back with one character fewer while there are still some to
                    // give. For a{1,3} with 3 taken, the tries are 2 and then 1, and the last
                    // leaves no frame.
                    if (count > in.b) push({Entry::star, f.pc, at, count});
                } else {
                    int next = 0;
                    // A lazy repeat that cannot take one more character has no ways left, so its
                    // frame is dropped and the search goes on to older ones.
                    if (!single(atom, at, next)) continue;
                    at = next;
                    ++count;
                    if (in.c == kUnbounded || count < in.c) push({Entry::star, f.pc, at, count});
                }
                pc = f.pc + 2;
                pos = at;
                return true;
            }
            }
        }
        return false;
    }

    const Compiled& c_;
    const char16_t* t_;
    int n_;
    bool unicode_;
    bool ignoreCase_;
    int loopBase_ = 0;
    std::int64_t steps_ = 0;
    std::vector<Frame> stack_;
};

// Compiled patterns by flags and pattern, a bounded number of them.
std::shared_ptr<const Compiled> compiled(const QString& pattern, RegExpFlags flags) {
    // Each thread has its own cache, so no lock is needed, and a pattern used on two threads is
    // compiled once on each.
    thread_local QHash<QString, std::shared_ptr<const Compiled>> cache;
    // The flags become a number from 0 to 15, and the slash ends it, so a pattern that starts with
    // a digit cannot be confused with the flags: case-sensitive alone with the pattern 1a gives
    // 2/1a.
    const QString key =
        QString::number(flags.multiLine | flags.caseSensitive << 1 | flags.unicode << 2 | flags.dotAll << 3) + u'/' +
        pattern;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    std::shared_ptr<const Compiled> made;
    try {
        made = compile(pattern, flags);
    } catch (const SyntaxError& e) {
        failCall(QStringLiteral("FormatException: Invalid regular expression: %1\n%2").arg(e.why, pattern));
    }
    // The whole cache is emptied at 256 entries rather than dropping single ones. A program still
    // in use survives, because its user holds a shared pointer.
    if (cache.size() >= 256) cache.clear();
    cache.insert(key, made);
    return made;
}

} // namespace

bool regExpHasMatch(const QString& pattern, const QString& text, RegExpFlags flags) {
    // Held for the whole search, since the matcher keeps just a reference to the program.
    const std::shared_ptr<const Compiled> program = compiled(pattern, flags);
    return Matcher(*program, text).search();
}

} // namespace script
