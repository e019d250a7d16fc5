/*
 * Gives scripts a key-value store in the engine's shared box, with each application's entries kept
 * apart by a prefix made from its name. Reads and writes first check that the box is open, then
 * build the full key, then touch the box.
 */
#include "component/middleWidget/ScriptCache.h"

#include "engine/AppT.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "platform/Box.h"

#include <QtCore/QCryptographicHash>

using namespace Qt::Literals::StringLiterals;

platform::Box* openScriptCache() {
    platform::Box* box = EngineStatics::appCache.get();
    return box && box->isOpen() ? box : nullptr;
}

std::optional<QString> scriptCachePrefix(const AppT* app) {
    if (!app || !app->appName) return std::nullopt;
    // The prefix is 32 hex digits and "_", so its length does not depend on the name.
    return QString::fromLatin1(QCryptographicHash::hash(app->appName->toUtf8(), QCryptographicHash::Md5).toHex()) +
           u'_';
}

namespace {

std::optional<QString> scriptCacheKey(const AppT* app, const QString& key) {
    const auto prefix = scriptCachePrefix(app);
    return prefix ? std::optional(*prefix + key) : std::nullopt;
}

} // namespace

base::Value scriptCacheGet(const AppT* app, const QString& key) {
    platform::Box* box = openScriptCache();
    if (!box) {
        VarnToast::showText(u"缓存系统未初始化，无法取出数据"_s, VarnToast::kRed);
        return {};
    }
    const auto full = scriptCacheKey(app, key);
    // An application without a name reads null, with no tip shown.
    return full ? box->get(*full) : base::Value();
}

bool scriptCachePut(const AppT* app, const QString& key, const base::Value& value) {
    platform::Box* box = openScriptCache();
    if (!box) {
        VarnToast::showText(u"缓存系统未初始化，无法压入数据"_s, VarnToast::kRed);
        return false;
    }
    const auto full = scriptCacheKey(app, key);
    // Without a name nothing is written.
    return full && bool(box->put(*full, value));
}
