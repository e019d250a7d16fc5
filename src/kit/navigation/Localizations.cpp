/*
 * Picks a locale, loads resources for it through delegates and hands them to the subtree. The
 * state keeps one map from type to resource, filled when it starts and again when the locale or
 * the delegates change in a way that matters. Each build wraps the child in an inherited scope
 * that carries this map, and lookups from below go through that scope by type. The toolkit's own
 * texts and the application's translation tables are two delegates of this kind.
 */
#include "kit/navigation/Localizations.h"

#include <QtCore/QRegularExpression>

namespace kit {

QString Locale::name() const {
    return countryCode.isEmpty() ? languageCode : languageCode + u'_' + countryCode;
}

// Splits at the first separator, and name joins with an underscore, so "zh-CN" comes back as
// "zh_CN". Text without a separator is all language.
Locale Locale::parse(const QString& text) {
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[_-]")));
    if (at < 0) return {text, {}};
    return {text.left(at), text.mid(at + 1)};
}

// With en_US and zh_CN supported, zh_TW gives zh_CN by language, fr_US gives en_US by country, and
// de gives en_US as the first. With nothing supported the wanted locale is returned as it is.
Locale resolveLocale(const std::optional<Locale>& wanted, const std::vector<Locale>& supported) {
    if (supported.empty()) return wanted.value_or(Locale{});
    if (!wanted) return supported.front();
    for (const Locale& l : supported)
        if (l == *wanted) return l;
    for (const Locale& l : supported)
        if (l.languageCode == wanted->languageCode) return l;
    // Without this check a wanted locale that has no country would match any supported one that
    // has none either.
    if (!wanted->countryCode.isEmpty())
        for (const Locale& l : supported)
            if (l.countryCode == wanted->countryCode) return l;
    return supported.front();
}

namespace {

using Resources = std::map<std::type_index, std::shared_ptr<const void>>;

class LocalizationsScope : public InheritedWidget {
public:
    LocalizationsScope(Locale locale, std::shared_ptr<const Resources> resources, WidgetRef child)
        : locale(std::move(locale))
        , resources(std::move(resources))
        , child(std::move(child)) {}
    const Locale locale;
    const std::shared_ptr<const Resources> resources;
    const WidgetRef child;
    const WidgetRef& childWidget() const override { return child; }
    // Comparing the pointers is enough, since each load makes a new map and a rebuild without a
    // load passes the same one. A new locale always loads, so users of the locale are told too.
    bool updateShouldNotify(const InheritedWidget& old) const override {
        return static_cast<const LocalizationsScope&>(old).resources != resources;
    }
};

class LocalizationsState : public StateOf<Localizations> {
public:
    void initState() override { load(); }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const auto& old = static_cast<const Localizations&>(oldWidget).props;
        const auto& now = widget().props;
        // The sizes are compared first, so that the loop may index the old list with the new one's
        // positions.
        bool reload = old.locale != now.locale || old.delegates.size() != now.delegates.size();
        // Delegates are compared by position. shouldReload is asked only for a different object of
        // the same type, so an implementation may cast the old delegate to its own class.
        for (size_t i = 0; !reload && i < now.delegates.size(); ++i)
            reload = now.delegates[i]->type() != old.delegates[i]->type() ||
                     (now.delegates[i] != old.delegates[i] && now.delegates[i]->shouldReload(*old.delegates[i]));
        if (reload) load();
    }
    WidgetRef build(BuildContext&) override {
        return std::make_shared<const LocalizationsScope>(widget().props.locale, resources_, widget().props.child);
    }

private:
    // Fills a fresh map instead of changing the current one, which existing scopes still share.
    // Where two delegates give the same type, the first that supports the locale wins, so an
    // override belongs before the default.
    void load() {
        auto loaded = std::make_shared<Resources>();
        for (const auto& d : widget().props.delegates)
            if (d->isSupported(widget().props.locale) && !loaded->count(d->type()))
                (*loaded)[d->type()] = d->load(widget().props.locale);
        resources_ = loaded;
    }
    std::shared_ptr<const Resources> resources_{};
};

class KitDelegate : public LocalizationsDelegate {
public:
    std::type_index type() const override { return typeid(KitLocalizations); }
    std::shared_ptr<const void> load(const Locale& locale) const override {
        return std::make_shared<const KitLocalizations>(KitLocalizations::forLocale(locale));
    }
};

class TranslationsDelegate : public LocalizationsDelegate {
public:
    explicit TranslationsDelegate(TranslationTable table)
        : table_(std::make_shared<const TranslationTable>(std::move(table))) {}
    std::type_index type() const override { return typeid(Translations); }
    std::shared_ptr<const void> load(const Locale& locale) const override {
        return std::make_shared<const Translations>(Translations{locale.name(), table_});
    }

private:
    // Shared with every Translations made from it, so loading for another locale does not copy the
    // table.
    std::shared_ptr<const TranslationTable> table_;
};

} // namespace

std::unique_ptr<State> Localizations::createState() const {
    return std::make_unique<LocalizationsState>();
}

std::optional<Locale> Localizations::localeOf(BuildContext& context) {
    const auto* scope = context.dependOnInheritedWidgetOfExactType<LocalizationsScope>();
    return scope ? std::optional<Locale>(scope->locale) : std::nullopt;
}

// The type is erased here and restored by the cast in the caller, which relies on each delegate's
// load giving an object of the type it reports. The pointer is owned by the loaded map, so it
// should not be kept past a reload.
const void* Localizations::resource(BuildContext& context, std::type_index type) {
    const auto* scope = context.dependOnInheritedWidgetOfExactType<LocalizationsScope>();
    if (!scope) return nullptr;
    auto it = scope->resources->find(type);
    return it == scope->resources->end() ? nullptr : it->second.get();
}

KitLocalizations KitLocalizations::forLocale(const Locale& locale) {
    // The texts are matched to the fields by position, so a field added or moved must be added or
    // moved in both lists.
    if (locale.languageCode == u"zh")
        return {QStringLiteral("返回"), QStringLiteral("关闭"), QStringLiteral("关闭"), QStringLiteral("确定"),
                QStringLiteral("取消"), QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                QStringLiteral("全选"), QStringLiteral("展开"), QStringLiteral("收起")};
    return {QStringLiteral("Back"),       QStringLiteral("Close"),  QStringLiteral("Dismiss"), QStringLiteral("OK"),
            QStringLiteral("Cancel"),     QStringLiteral("Cut"),    QStringLiteral("Copy"),    QStringLiteral("Paste"),
            QStringLiteral("Select all"), QStringLiteral("Expand"), QStringLiteral("Collapse")};
}

LocalizationsDelegateRef KitLocalizations::delegate() {
    return std::make_shared<const KitDelegate>();
}

KitLocalizations KitLocalizations::of(BuildContext& context) {
    const KitLocalizations* found = Localizations::of<KitLocalizations>(context);
    return found ? *found : forLocale(Locale{QStringLiteral("en"), {}});
}

const std::map<QString, QString>& Translations::keys() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::map<QString, QString> none;
    if (!table) return none;
    // The full locale name must match: a table entry for "zh" is not used for "zh_CN".
    auto it = table->find(localeName);
    return it == table->end() ? none : it->second;
}

QString Translations::translate(const QString& text) const {
    const auto& k = keys();
    auto it = k.find(text);
    return it == k.end() ? text : it->second;
}

LocalizationsDelegateRef Translations::delegate(TranslationTable table) {
    return std::make_shared<const TranslationsDelegate>(std::move(table));
}

} // namespace kit
