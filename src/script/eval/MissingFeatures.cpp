/*
 * Turns the name of a Dart syntax node or member into a Chinese line that tells a script author
 * what is absent and what to write instead. Two constant tables hold the entries, and each lookup
 * walks its own from the top and takes the first match. Both hand their result to one formatter,
 * so the reports share their wording. Nothing is kept between calls.
 */
#include "script/eval/MissingFeatures.h"

#include <QtCore/QLatin1StringView>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row for a node kind. Kinds are compared whole and with case, so a row that differs from the
// parser's spelling in one letter is never found.
struct LeftOut {
    const char* kind;    // the parser's kind name
    const char* feature; // the Dart feature as an author writes it
    const char* instead;
};

// The same list stands in the README, under "What scripts leave out of Dart".
constexpr LeftOut kLeftOutKinds[] = {
    {"AwaitExpression", "await", "直接调用：调用会等到结果；或 async(函数, 回调)"},
    {"TryStatement", "try / catch / finally", "出错的语句自行报告后继续；检查结果是否为 null 或 false"},
    {"ThrowExpression", "throw", "tips(...) 后 return"},
    {"RethrowExpression", "rethrow", "tips(...) 后 return"},
    {"IsExpression", "is", "isString、isInt、isDouble、isBool、isList、isMap"},
    {"AsExpression", "as", "toInt、toDouble、toString"},
    {"CascadeExpression", "级联 ..", "对同一目标分开写语句"},
    {"SpreadElement", "展开 ...", "listMerge(列表, 另一列表)、mapAdd(映射, 另一映射)"},
    {"NullAwareElement", "集合里的 ?元素", "if 元素或 listAdd"},
    {"ForElement", "集合里的 for 元素", "for 循环里 listAdd"},
    {"LabeledStatement", "标签", "只跳出或继续最内层循环，或用一个标记变量"},
    {"DoStatement", "do-while", "while"},
    {"AssertStatement", "assert", "if 加 tips"},
    {"FunctionDeclarationStatement", "块内的具名函数", "顶层函数，或把函数表达式存进变量"},
    {"SwitchExpression", "switch 表达式", "switch 语句或 ?:"},
    {"RecordLiteral", "记录 (a, b)", "列表或映射"},
    {"ThisExpression", "this", "顶层变量和函数"},
    {"InstanceCreationExpression", "new / const 创建对象", "映射和列表"},
    {"ClassDeclaration", "class", "映射和顶层函数"},
    {"EnumDeclaration", "enum", "常量或文本"},
    {"MixinDeclaration", "mixin", "顶层函数"},
    {"ExtensionDeclaration", "extension", "顶层函数"},
    {"GenericTypeAlias", "typedef", "dynamic 或 var"},
    {"FunctionTypeAlias", "typedef", "dynamic 或 var"},
};

// One row for a member, found by owner and member together: the same member can stand under
// several owners with different advice, as compareTo does for String and num.
struct LeftOutMember {
    const char* owner; // "String", "List", "num" (int and double) or "bool"
    const char* member;
    const char* instead;
};

// Rows for int and double must stand under num, since the lookup folds both names into it first; a
// row owned by int would never match.
constexpr LeftOutMember kLeftOutMembers[] = {
    {"String", "length", "getLength(文本)"},
    {"String", "isEmpty", "getLength(文本) == 0"},
    {"String", "isNotEmpty", "getLength(文本) > 0"},
    {"String", "contains", "findString(文本, 子串) >= 0"},
    {"String", "indexOf", "findString(文本, 子串)"},
    {"String", "split", "splitString(文本, 分隔符)"},
    {"String", "substring", "stringLeft、stringCenter、stringRight"},
    {"String", "toUpperCase", "stringToUpperCase(文本)"},
    {"String", "toLowerCase", "stringToLowerCase(文本)"},
    {"String", "trim", "stringTrim(文本)"},
    {"String", "replaceAll", "stringReplaceAll"},
    {"String", "replaceFirst", "stringReplaceFirst"},
    {"String", "replaceRange", "stringReplaceRange"},
    {"String", "compareTo", "stringCompareTo"},
    {"String", "toString", "toString(值)"},
    {"List", "length", "getLength(列表)"},
    {"List", "isEmpty", "getLength(列表) == 0"},
    {"List", "isNotEmpty", "getLength(列表) > 0"},
    {"List", "add", "listAdd(列表, 元素)"},
    {"List", "addAll", "listMerge(列表, 另一列表)"},
    {"List", "insert", "listInsert(列表, 位置, 元素)"},
    {"List", "remove", "listDel"},
    {"List", "removeAt", "listDel"},
    {"List", "clear", "listClear(列表)"},
    {"List", "contains", "listContainsElement(列表, 元素)"},
    {"List", "indexOf", "getElementIndex"},
    {"List", "indexWhere", "listIndexWhere"},
    {"List", "join", "listJoin(列表, 分隔符)"},
    {"List", "sort", "listSort"},
    {"List", "toList", "listCopy(列表)"},
    {"List", "first", "getListValue(列表, 0)"},
    {"List", "toString", "toString(值)"},
    {"num", "toString", "toString(值)"},
    {"num", "toStringAsFixed", "toString(值, 小数位数)"},
    {"num", "toInt", "toInt(值)"},
    {"num", "toDouble", "toDouble(值)"},
    {"num", "round", "toInt(值)"},
    {"num", "abs", "abs(值)"},
    {"num", "compareTo", "intCompareTo"},
    {"bool", "toString", "toString(值)"},
};

// The advice is decoded from UTF-8 here, while the feature comes in decoded, since a member's name
// is put together at run time.
QString line(const QString& feature, const char* instead) {
    return u"脚本语言没有 Dart 的 "_s + feature + u"，可改用："_s + QString::fromUtf8(instead);
}

} // namespace

std::optional<QString> missingFeatureOfKind(QStringView kindName) {
    for (const LeftOut& entry : kLeftOutKinds)
        if (kindName == QLatin1StringView(entry.kind)) return line(QString::fromUtf8(entry.feature), entry.instead);
    return std::nullopt;
}

std::optional<QString> missingMemberOf(QStringView typeName, QStringView member) {
    // The folded name serves the search alone, and the report keeps the caller's type: for double
    // and abs the num row is found, and the line speaks of double.abs.
    const QStringView owner = typeName == u"int" || typeName == u"double" ? u"num" : typeName;
    if (owner != u"String" && owner != u"List" && owner != u"num" && owner != u"bool") return std::nullopt;
    for (const LeftOutMember& entry : kLeftOutMembers)
        if (owner == QLatin1StringView(entry.owner) && member == QLatin1StringView(entry.member))
            return line(typeName.toString() + u'.' + member.toString(), entry.instead);
    // A member without a row still gets a line, with general advice: String.codeUnits ends here.
    // So for these four owners the result is never empty.
    return line(typeName.toString() + u'.' + member.toString(),
                "文本、数字和列表在脚本里没有成员，请用对应的例程（getLength、listAdd、toString ……）");
}
