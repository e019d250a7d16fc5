/*
 * Keeps small settings in the engine's app cache box, for host code and, through four messages,
 * for scripts. Both sides use the same prefixed keys and so see the same entries; the messages add
 * type checks and keep the host's own keys out of scripts' reach.
 */
#include "host/services/QoStorage.h"

#include "engine/VarnInit.h"
#include "host/HostEnv.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A box that is absent or closed reads like a missing key, so the getters fall back to their
// defaults instead of failing.
base::Value storedValue(const QString& key) {
    const auto& box = EngineStatics::appCache;
    return box && box->isOpen() ? box->get(key) : base::Value();
}

QString keyOf(const base::Value& message) {
    const base::Value key = message.get(u"key");
    if (!key.isString()) throw std::runtime_error("key is not a String");
    return key.toString();
}

} // namespace

QoStorage& QoStorage::it() {
    return ServiceLocator::get<QoStorage>();
}

// On a platform named "windows", "token" is stored as "windows_token".
QString QoStorage::k(const QString& key) const {
    return platformName() + u'_' + key;
}

QString QoStorage::getString(const QString& key) const {
    const base::Value v = storedValue(k(key));
    if (v.isNull()) return {};
    // Only a missing value falls back to empty text; one of another type, such as a stored 5,
    // throws.
    if (!v.isString()) throw std::runtime_error((u"stored "_s + key + u" is not a String"_s).toStdString());
    return v.toString();
}

std::int64_t QoStorage::getInt(const QString& key) const {
    const base::Value v = storedValue(k(key));
    if (v.isNull()) return 0;
    if (!v.isInt()) throw std::runtime_error((u"stored "_s + key + u" is not an int"_s).toStdString());
    return v.toInt();
}

// Stores whatever value it is given, and the int message uses it too, so checking the type is up
// to the caller.
bool QoStorage::setString(const QString& key, const base::Value& value) {
    const auto& box = EngineStatics::appCache;
    if (!box) return false;
    const platform::Status s = box->put(k(key), value);
    if (!s) TqNorm::printLog(u"QoStorage: "_s + s.message, logColor::red);
    return s.ok;
}

// A key stored with null counts as absent.
bool QoStorage::contains(const QString& key) const {
    return !storedValue(k(key)).isNull();
}

bool QoStorage::remove(const QString& key) {
    const auto& box = EngineStatics::appCache;
    return box && box->remove(k(key)).ok;
}

// A downloaded application must neither read the user's token nor set the language past the "i18n" message.
bool QoStorage::isHostKey(const QString& key) {
    return key == u"token"_s || key == u"i18n"_s;
}

void QoStorage::removeKey() {
    if (const auto& box = EngineStatics::appCache) (void)box->remove(k(u"token"_s));
}

void QoStorage::registerVarnCallback(VarnTable& table) {
    table[u"wm_config_get_string"_s] = [this](base::Value m) -> QCoro::Task<base::Value> {
        const QString key = keyOf(m);
        // A host key answers like one that was never stored.
        co_return isHostKey(key) ? QString() : getString(key);
    };
    const auto setter = [this](bool integer) {
        return [this, integer](base::Value m) -> QCoro::Task<base::Value> {
            const QString key = keyOf(m);
            const base::Value value = m.get(u"value");
            // Null passes for both messages; otherwise the text "5" sent to "wm_config_set_int"
            // throws.
            if (!value.isNull() && (integer ? !value.isInt() : !value.isString()))
                throw std::runtime_error("value has the wrong type");
            if (isHostKey(key)) {
                TqNorm::printLog(u"QoStorage: refused to store the host's "_s + key, logColor::red);
                // A refused write answers null just as an accepted one does; the difference shows
                // only in the log.
                co_return base::Value();
            }
            setString(key, value);
            co_return base::Value();
        };
    };
    table[u"wm_config_set_string"_s] = setter(false);
    table[u"wm_config_get_int"_s] = [this](base::Value m) -> QCoro::Task<base::Value> {
        const QString key = keyOf(m);
        co_return isHostKey(key) ? std::int64_t(0) : getInt(key);
    };
    table[u"wm_config_set_int"_s] = setter(true);
}
