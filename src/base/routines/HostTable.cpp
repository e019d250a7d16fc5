#include "base/routines/HostTable.h"

#include "base/routines/HostCall.h"
#include "base/routines/Routines.h"

#include <cstring>

namespace script {

using base::Value;

namespace {

// One row of the table: an alias names the first name of its routine; a routine of a later service carries its
// declaration here and fails as "not available yet" until that service provides it.
struct Row {
    const char* name;
    const char* sameAs = nullptr;
    const char* later = nullptr;
};

constexpr const char* kNone = "";
constexpr const char* kBrowser = "[dynamic first = null, dynamic second = null, dynamic third = null]";

constexpr Row kRows[] = {
    {"varnVersion"},
    {"pi"},
    {"cos"},
    {"sin"},
    {"abs"},
    {"async", nullptr, "dynamic function, dynamic callback, [dynamic arguments = null]"},
    {"print", nullptr, "dynamic value, [dynamic colour = null]"},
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
    {"stringTranslate", nullptr, "dynamic component, dynamic text"},
    {"tr", "stringTranslate"},
    {"fS", "findString"},
    {"intCompareTo"},
    {"isString"},
    {"isInt"},
    {"isDouble"},
    {"isMap"},
    {"isList"},
    {"isBool"},
    {"environment", nullptr, kNone},
    {"environmentIsApp", nullptr, kNone},
    {"environmentIsDesktop", nullptr, kNone},
    {"environmentIsWeb", nullptr, kNone},
    {"environmentIsWebMobile", nullptr, kNone},
    {"deviceInfoGet", nullptr, "[dynamic platformSpecific = false]"},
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
    {"tipsBox", nullptr, "dynamic content, [dynamic buttons = null, dynamic title = '塔默生意']"},
    {"tB", "tipsBox"},
    {"tips", nullptr, "dynamic value, [dynamic colour = null]"},
    {"t", "tips"},
    {"loadingShow", nullptr, "[dynamic text = '请稍候']"},
    {"loadingClose", nullptr, "dynamic handle"},
    {"loadingUpdate", nullptr, "dynamic handle, dynamic progress"},
    {"wait", nullptr, "dynamic milliseconds"},
    {"icon", nullptr, "dynamic name"},
    {"sendHostListen", nullptr, "dynamic data"},
    {"hasHostListen", nullptr, kNone},
    {"openUrl", nullptr, "dynamic url"},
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
    {"storage", nullptr, "[dynamic name = 'VarnDB']"},
    {"storageGet", nullptr, "dynamic box, dynamic key"},
    {"storageSet", nullptr, "dynamic box, dynamic key, dynamic value"},
    {"storageRemove", nullptr, "dynamic box, dynamic key"},
    {"storageClear", nullptr, "dynamic box"},
    {"scanCode", nullptr, kNone},
    {"copyText", nullptr, "dynamic text"},
    {"getCopyText", nullptr, kNone},
    {"showPrintLog", nullptr, "[dynamic entries = null]"},
    {"showLeadMask", nullptr,
     "dynamic component, dynamic text, dynamic placement, [dynamic rectangle = true, dynamic unused = null]"},
    {"showArrowBubble", nullptr, "dynamic component, dynamic content, [dynamic background = 4292143860]"},
    {"getUrlParams", nullptr, "[dynamic url = null]"},
    {"getUrlHref", nullptr, kNone},
    {"getWebUserAgent", nullptr, kNone},
    {"jumpWebUrl", nullptr, kBrowser},
    {"stringRegExpHasMatch"},
    {"ensureVisible", nullptr, "dynamic component, [dynamic duration = 300, dynamic alignment = 0]"},
    {"unFocus", nullptr, kNone},
    {"md5"},
    {"filePick", nullptr,
     "[dynamic type = 'image', dynamic setting2 = null, dynamic setting3 = null, dynamic setting4 = null, "
     "dynamic setting5 = null, dynamic setting6 = null, dynamic setting7 = null, dynamic title = '塔默生意']"},
    {"fileSizeFormat"},
    {"fileDown", nullptr, "dynamic url, dynamic fileName, [dynamic folder = null]"},
    {"fileOpen", nullptr, "dynamic path"},
    {"isVarnAppLink", nullptr, "dynamic text"},
    {"exitApp", nullptr, "[dynamic code = 0]"},
    {"screenBrightnessGet", nullptr, kNone},
    {"screenBrightnessSet", nullptr, "dynamic brightness"},
    {"badgeCountIsSupported", nullptr, kNone},
    {"badgeCountUpdate", nullptr, "dynamic count"},
    {"badgeCountRemove", nullptr, kNone},
    {"weChatAppSDKInstalled", nullptr, kNone},
    {"weChatAppSDKSubscribeMsg", nullptr,
     "dynamic appId, dynamic scene, dynamic templateId, [dynamic reserved = null]"},
    {"weChatAppSDKPay", nullptr,
     "dynamic appId, dynamic partnerId, dynamic prepayId, dynamic packageValue, dynamic nonceStr, dynamic timeStamp, "
     "dynamic sign, [dynamic signType = null, dynamic extData = null]"},
    {"weChatAppSDKAuth", nullptr, "dynamic appId, dynamic appSecret"},
    {"getElementIndex"},
    {"getElementIndexList"},
    {"moneyToInt"},
    {"moneyToStr"},
    {"weChatCGoldPlanInit", nullptr, kBrowser},
    {"weChatCGoldPlanJump", nullptr, kBrowser},
    {"tqGetAccessToken", nullptr, kNone},
    {"tqGetUserInfo", nullptr, kNone},
    {"tqGetAppId", nullptr, kNone},
    {"tqGetLocalOrganizeInfo", nullptr, kNone},
    {"oauthToken", nullptr, "dynamic first, dynamic second, dynamic third, dynamic fourth, [dynamic appId = null]"},
};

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
    if (row.later)
        return Value(base::Ref<base::Function>(new HostFunction(name, Signature(row.later), nullptr, nullptr)));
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
        if (name == u"varnVersion")
            value = 17.0;
        else if (name == u"pi")
            value = 3.141592653589793;
        else if (row.sameAs) {
            const Value* target = find(QString::fromLatin1(row.sameAs));
            if (!target) refuseRow(row, "names as its routine a row that does not come before it");
            value = *target;
        } else
            value = makeFunction(row);
        index_.insert(name, static_cast<long long>(entries_.size()));
        entries_.push_back({name, std::move(value)});
    }
}

const HostTable& HostTable::instance() {
    static const HostTable table;
    return table;
}

const Value* HostTable::find(QStringView name) const {
    const Value* i = index_.find(name);
    return i ? &entries_[static_cast<std::size_t>(i->toInt())].value : nullptr;
}

} // namespace script
