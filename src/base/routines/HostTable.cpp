/*
 * Builds the ordered list of names offered to scripts and pairs each name with a number or a
 * function object. The constructor walks a fixed row array from top to bottom: two names become
 * numbers, an alias copies the value of an entry added earlier, and the remaining rows go through
 * makeFunction. That helper wraps a definition found by name in the routine families, or makes a
 * function object without a routine for a row marked as later. A map from name to position is
 * filled beside the entries, and find reads both. The constructor uses find for aliases, so the
 * order of the rows matters.
 */
#include "base/routines/HostTable.h"

#include "base/routines/HostCall.h"
#include "base/routines/Routines.h"

#include <cstring>

namespace script {

using base::Value;

namespace {

// One row of the table: its name and place. An alias names the first name of its routine; a routine of a later
// service fails as "not available yet" until that service provides it, with the declaration it has there: each
// routine is declared once, where it is provided.
struct Row {
    const char* name;
    // Tested before later, so a row that sets this is an alias whatever the flag says; nullptr
    // means the row has a value of its own.
    const char* sameAs = nullptr;
    bool later = false;
};

constexpr bool kLater = true;

// The order here is the order of entries(). An alias must stand below the row it names, because
// the constructor resolves it at once. A new row without an alias or kLater needs a definition of
// exactly the same name in one of the families, or the program stops while the table is built.
constexpr Row kRows[] = {
    {"varnVersion"},
    {"pi"},
    {"cos"},
    {"sin"},
    {"abs"},
    {"async", nullptr, kLater},
    {"print", nullptr, kLater},
    {"p", "print"},
    {"splitString"},
    {"stringSplit", "splitString"},
    {"sS", "splitString"},
    {"findString"},
    {"stringFind", "findString"},
    {"stringToUpperCase"},
    {"stringToLowerCase"},
    {"stringLeft"},
    {"stringCenter"},
    {"stringRight"},
    {"stringTrim"},
    {"stringReplaceAll"},
    {"stringReplaceFirst"},
    {"stringReplaceRange"},
    {"stringCompareTo"},
    {"stringTranslate", nullptr, kLater},
    {"tr", "stringTranslate"},
    {"fS", "findString"},
    {"intCompareTo"},
    {"isString"},
    {"isInt"},
    {"isDouble"},
    {"isMap"},
    {"isList"},
    {"isBool"},
    {"environment", nullptr, kLater},
    {"environmentIsApp", nullptr, kLater},
    {"environmentIsDesktop", nullptr, kLater},
    {"environmentIsWeb", nullptr, kLater},
    {"environmentIsWebMobile", nullptr, kLater},
    {"deviceInfoGet", nullptr, kLater},
    {"toString"},
    {"tS", "toString"},
    {"toInt"},
    {"tI", "toInt"},
    {"toDouble"},
    {"tD", "toDouble"},
    {"getLength"},
    {"gL", "getLength"},
    {"getMapValue"},
    {"gMV", "getMapValue"},
    {"setMapValue"},
    {"sMV", "setMapValue"},
    {"getListValue"},
    {"gLV", "getListValue"},
    {"setListValue"},
    {"sLV", "setListValue"},
    {"mapAdd"},
    {"mA", "mapAdd"},
    {"listAdd"},
    {"lA", "listAdd"},
    {"listMerge"},
    {"lM", "listMerge"},
    {"mapDel"},
    {"mD", "mapDel"},
    {"listDel"},
    {"lD", "listDel"},
    {"mapCopy"},
    {"listCopy"},
    {"mapClear"},
    {"listClear"},
    {"mapContainsKey"},
    {"listContainsElement"},
    {"listInsert"},
    {"lI", "listInsert"},
    {"listJoin"},
    {"lJ", "listJoin"},
    {"listSort"},
    {"tipsBox", nullptr, kLater},
    {"tB", "tipsBox"},
    {"tips", nullptr, kLater},
    {"t", "tips"},
    {"loadingShow", nullptr, kLater},
    {"loadingClose", nullptr, kLater},
    {"loadingUpdate", nullptr, kLater},
    {"wait", nullptr, kLater},
    {"icon", nullptr, kLater},
    {"sendHostListen", nullptr, kLater},
    {"hasHostListen", nullptr, kLater},
    {"openUrl", nullptr, kLater},
    {"color"},
    {"mapKeyWhere"},
    {"listIndexWhere"},
    {"getRandomNum"},
    {"formatStringTime"},
    {"dateTimeFormat"},
    {"dateTimeToString", "dateTimeFormat"},
    {"dateTimeFromString", "formatStringTime"},
    {"dateTimeGetNow"},
    {"dateTimeGetUnix"},
    {"dateTimeFromUnix"},
    {"dateTimeToJson"},
    {"dateTimeFromJson"},
    {"dateTimeAdd"},
    {"dateTimeSubtract"},
    {"dateTimeDifference"},
    {"dateTimePassedText"},
    {"duration"},
    {"durationToJson"},
    {"durationFromJson"},
    {"hmacSHA1AndBase64"},
    {"hmacSHA256AndBase64"},
    {"base64Encode"},
    {"base64Decode"},
    {"jsonEncode"},
    {"jsonDecode"},
    {"storage", nullptr, kLater},
    {"storageGet", nullptr, kLater},
    {"storageSet", nullptr, kLater},
    {"storageRemove", nullptr, kLater},
    {"storageClear", nullptr, kLater},
    {"scanCode", nullptr, kLater},
    {"copyText", nullptr, kLater},
    {"getCopyText", nullptr, kLater},
    {"showPrintLog", nullptr, kLater},
    {"showLeadMask", nullptr, kLater},
    {"showArrowBubble", nullptr, kLater},
    {"getUrlParams", nullptr, kLater},
    {"getUrlHref", nullptr, kLater},
    {"getWebUserAgent", nullptr, kLater},
    {"jumpWebUrl", nullptr, kLater},
    {"stringRegExpHasMatch"},
    {"ensureVisible", nullptr, kLater},
    {"unFocus", nullptr, kLater},
    {"md5"},
    {"filePick", nullptr, kLater},
    {"fileSizeFormat"},
    {"fileDown", nullptr, kLater},
    {"fileOpen", nullptr, kLater},
    {"isVarnAppLink", nullptr, kLater},
    {"exitApp", nullptr, kLater},
    {"screenBrightnessGet", nullptr, kLater},
    {"screenBrightnessSet", nullptr, kLater},
    {"badgeCountIsSupported", nullptr, kLater},
    {"badgeCountUpdate", nullptr, kLater},
    {"badgeCountRemove", nullptr, kLater},
    {"weChatAppSDKInstalled", nullptr, kLater},
    {"weChatAppSDKSubscribeMsg", nullptr, kLater},
    {"weChatAppSDKPay", nullptr, kLater},
    {"weChatAppSDKAuth", nullptr, kLater},
    {"getElementIndex"},
    {"getElementIndexList"},
    {"moneyToInt"},
    {"moneyToStr"},
    {"weChatCGoldPlanInit", nullptr, kLater},
    {"weChatCGoldPlanJump", nullptr, kLater},
    {"tqGetAccessToken", nullptr, kLater},
    {"tqGetUserInfo", nullptr, kLater},
    {"tqGetAppId", nullptr, kLater},
    {"tqGetLocalOrganizeInfo", nullptr, kLater},
    {"oauthToken", nullptr, kLater},
};

// A linear search with a case-sensitive comparison; the families are tried in the order written
// and the first match wins. The returned pointer refers to an element of the family's own array,
// not to the span copied by the loop, so it outlives the loop.
const RoutineDef* findRoutine(const char* name) {
    for (auto family : {textRoutines(), listMapRoutines(), dateTimeRoutines()})
        for (const RoutineDef& def : family)
            if (std::strcmp(def.name, name) == 0) return &def;
    return nullptr;
}

// A row the table cannot make is a fault of the build itself: stop at start, in every build type, naming the row.
[[noreturn]] void refuseRow(const Row& row, const char* why) {
    qFatal("host routine table: row \"%s\" %s", row.name, why);
}

Value makeFunction(const Row& row) {
    const QString name = QString::fromLatin1(row.name);
    // The families are not searched while the flag is set, so adding a definition there has no
    // effect until kLater is taken off the row. Two null routines make isAvailable() false.
    if (row.later) return Value(base::Ref<base::Function>(new HostFunction(name, Signature(""), nullptr, nullptr)));
    const RoutineDef* def = findRoutine(row.name);
    if (!def) refuseRow(row, "has neither a routine nor a declaration");
    return Value(base::Ref<base::Function>(new HostFunction(name, Signature(def->signature), def->sync, def->async)));
}

} // namespace

HostTable::HostTable() {
    entries_.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.name);
        Value value;
        // The two constants have no routine definition, so they must be caught before
        // makeFunction, which would refuse them.
        if (name == u"varnVersion")
            value = 17.0;
        else if (name == u"pi")
            value = 3.141592653589793;
        else if (row.sameAs) {
            // The search sees just the rows added so far. For "p", the eighth row, it finds
            // "print" at position 6, and the copied value refers to the same function object.
            const Value* target = find(QString::fromLatin1(row.sameAs));
            if (!target) refuseRow(row, "names as its routine a row that does not come before it");
            value = *target;
        } else
            value = makeFunction(row);
        // The position is taken before push_back, so it is the index the new entry is about to
        // get: 0 for "varnVersion", 1 for "pi", 2 for "cos".
        index_.insert(name, static_cast<long long>(entries_.size()));
        entries_.push_back({name, std::move(value)});
    }
}

const HostTable& HostTable::instance() {
    // The language runs this initialisation once, even when threads arrive together. The
    // constructor must not call instance() itself, which is why it resolves aliases through its
    // own find.
    static const HostTable table;
    return table;
}

const Value* HostTable::find(QStringView name) const {
    const Value* i = index_.find(name);
    // The pointer leads into entries_, which does not change after construction, so callers may
    // keep it.
    return i ? &entries_[static_cast<std::size_t>(i->toInt())].value : nullptr;
}

} // namespace script
