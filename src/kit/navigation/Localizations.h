#pragma once

#include "kit/widgets/Framework.h"

#include <map>
#include <typeindex>

namespace kit {

struct Locale {
    QString languageCode{};
    QString countryCode{};
    // "zh_CH", or the language alone without a country.
    QString name() const;
    // Reads "zh_CH", "zh-CH" or "zh".
    static Locale parse(const QString& text);
    bool operator==(const Locale&) const = default;
};

// The supported locale for a wanted one: the exact match, else the first of the same language, else the first of
// the same country, else the first supported.
Locale resolveLocale(const std::optional<Locale>& wanted, const std::vector<Locale>& supported);

// Loads one kind of localised resources for a locale.
class LocalizationsDelegate {
public:
    virtual ~LocalizationsDelegate() = default;
    // The type that load gives and Localizations::of finds.
    virtual std::type_index type() const = 0;
    virtual bool isSupported(const Locale& locale) const {
        (void)locale;
        return true;
    }
    virtual std::shared_ptr<const void> load(const Locale& locale) const = 0;
    // Whether a new delegate that replaces `old` must load again for the same locale.
    virtual bool shouldReload(const LocalizationsDelegate& old) const {
        (void)old;
        return false;
    }
};
using LocalizationsDelegateRef = std::shared_ptr<const LocalizationsDelegate>;

// Loads its delegates' resources for the locale and offers them to the subtree.
struct LocalizationsProps {
    KeyRef key{};
    Locale locale{};
    std::vector<LocalizationsDelegateRef> delegates{};
    WidgetRef child{};
};
class Localizations : public PropsWidget<StatefulWidget, LocalizationsProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;

    static std::optional<Locale> localeOf(BuildContext& context);
    // The resources of type T of the nearest Localizations, or null.
    template <class T> static const T* of(BuildContext& context) {
        return static_cast<const T*>(resource(context, typeid(T)));
    }

private:
    static const void* resource(BuildContext& context, std::type_index type);
};

// The toolkit's own texts.
struct KitLocalizations {
    QString backButtonTooltip{};
    QString closeButtonLabel{};
    QString modalBarrierDismissLabel{};
    QString okButtonLabel{};
    QString cancelButtonLabel{};
    QString cutButtonLabel{};
    QString copyButtonLabel{};
    QString pasteButtonLabel{};
    QString selectAllButtonLabel{};
    // What a screen reader calls the chevron that opens a closed panel, and the one that closes an open panel.
    QString collapsedIconTapHint{};
    QString expandedIconTapHint{};
    // Chinese for "zh", English otherwise.
    static KitLocalizations forLocale(const Locale& locale);
    static LocalizationsDelegateRef delegate();
    // The texts above `context`, English where there are none.
    static KitLocalizations of(BuildContext& context);
};

// Translations of texts per locale name ("zh_CH", "en_US"), filled by the application from its documents.
using TranslationTable = std::map<QString, std::map<QString, QString>>;

struct Translations {
    QString localeName{};
    std::shared_ptr<const TranslationTable> table{};
    // The text map of this locale; empty when the table has none for it.
    const std::map<QString, QString>& keys() const;
    // The translation of `text`, or `text` itself.
    QString translate(const QString& text) const;
    static const Translations* of(BuildContext& context) { return Localizations::of<Translations>(context); }
    // Gives the same table for every locale and never reloads.
    static LocalizationsDelegateRef delegate(TranslationTable table);
};

} // namespace kit
