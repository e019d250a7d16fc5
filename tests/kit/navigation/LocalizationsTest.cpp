/*
 * Checks how a wanted locale is matched against the supported ones, how texts below a
 * Localizations widget depend on it, and how a window key reaches the navigator. The text tests
 * mount a probe widget that reads its context while it builds and stores what it finds in a
 * struct, so a frame has to be pumped before the struct is compared. The back key test runs on the
 * shared navigator scene instead.
 */
#include "NavHarness.h"

#include "kit/navigation/BackKey.h"
#include "kit/navigation/Localizations.h"

namespace navtest {
namespace {

using namespace Qt::Literals::StringLiterals;

// The supported order matters, since the first entry is the last resort. For fr_US no language
// matches, so the country US picks en_US; fr_FR matches neither way and gets zh_CH, as does no
// wish at all. The zh-CN case also shows that a hyphen parses like an underscore.
TEST(Localizations, ResolvesExactThenLanguageThenCountryElseTheFirst) {
    const std::vector<Locale> supported = {Locale::parse(u"zh_CH"_s), Locale::parse(u"en_US"_s)};
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {u"en_US"_s, u"en_US"_s}, {u"en_GB"_s, u"en_US"_s}, {u"en"_s, u"en_US"_s},      {u"zh-CN"_s, u"zh_CH"_s},
        {u"fr_US"_s, u"en_US"_s}, {u"fr_FR"_s, u"zh_CH"_s}, {std::nullopt, u"zh_CH"_s},
    };
    for (const auto& [wanted, chosen] : cases) {
        SCOPED_TRACE(wanted.value_or(u"none"_s).toStdString());
        const std::optional<Locale> w = wanted ? std::optional(Locale::parse(*wanted)) : std::nullopt;
        EXPECT_EQ(resolveLocale(w, supported).name(), chosen);
    }
    EXPECT_EQ(Locale::parse(u"en"_s).name(), u"en"_s);
}

// Holds what the latest build of probe() read; the values stay as they are until it builds again.
struct Probe {
    QString translated, back, locale;
};

WidgetRef probe(Probe& out, const QString& text) {
    return make<Builder>({.builder = [&out, text](BuildContext& c) {
        const Translations* t = Translations::of(c);
        // Without a Translations delegate above, as in ChangedLocaleReloads, the text passes
        // through unchanged.
        out.translated = t ? t->translate(text) : text;
        out.back = KitLocalizations::of(c).backButtonTooltip;
        out.locale = Localizations::localeOf(c).value_or(Locale{}).name();
        return SizedBox::shrink();
    }});
}

TEST(Localizations, TranslationsAndToolkitTextsFollowTheLocale) {
    const TranslationTable table = {{u"en_US"_s, {{u"确定"_s, u"OK"_s}}}};
    struct Case {
        const char* locale;
        QString text, translated, back;
    };
    // A text missing from the locale's table, or a locale without a table, yields the source text
    // itself.
    const std::vector<Case> cases = {
        {"en_US", u"确定"_s, u"OK"_s, u"Back"_s},
        {"en_US", u"取消"_s, u"取消"_s, u"Back"_s},
        {"zh_CH", u"确定"_s, u"确定"_s, u"返回"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        OffscreenHost host({10, 10});
        Probe out;
        host.setRoot(make<Localizations>({.locale = Locale::parse(QString::fromLatin1(c.locale)),
                                          .delegates = {KitLocalizations::delegate(), Translations::delegate(table)},
                                          .child = probe(out, c.text)}));
        host.pump();
        EXPECT_EQ(out.translated, c.translated);
        EXPECT_EQ(out.back, c.back);
        EXPECT_EQ(out.locale, QString::fromLatin1(c.locale));
    }
}

TEST(Localizations, ChangedLocaleReloads) {
    OffscreenHost host({10, 10});
    Probe out;
    // Both calls share one Probe, so the second check holds only if the probe was built again
    // under the new locale.
    const auto show = [&](const QString& locale) {
        host.setRoot(make<Localizations>(
            {.locale = Locale::parse(locale), .delegates = {KitLocalizations::delegate()}, .child = probe(out, {})}));
        host.pump();
    };
    show(u"zh_CH"_s);
    EXPECT_EQ(out.back, u"返回"_s);
    show(u"en_US"_s);
    EXPECT_EQ(out.back, u"Back"_s);
}

TEST(BackKey, WindowBackKeyPopsTheCurrentRoute) {
    NavScene s;
    // The dispatcher gets the key before show() has built a navigator, so it can be set up first.
    BackKeyDispatcher back(s.host.binding(), s.key);
    s.show({});
    s.nav().pushNamed(u"/a"_s);
    s.host.pumpAndSettle();
    EXPECT_TRUE(s.host.sendKey(Qt::Key_Escape));
    s.host.pumpAndSettle();
    EXPECT_EQ(s.stack(), (std::vector<std::string>{"/"}));
    // A key that is not a back key is reported as unhandled.
    EXPECT_FALSE(s.host.sendKey(Qt::Key_A));
}

} // namespace
} // namespace navtest
