/*
 * Translates icons to names and back over the static icon table. Two lookup maps, built together
 * on first use, hold row numbers rather than copies of the rows. Reading goes from name to row and
 * builds the icon with `iconDataOf`; writing reduces an icon to a key and finds its row.
 */
#include "component/staticConst/Icons.h"

#include <QtCore/QHash>

#include <tuple>

namespace {

using IconKey = std::tuple<QString, char32_t, int, bool>;

IconKey keyOf(const kit::IconData& icon) {
    // A missing weight counts as 0, which gives the key a plain ordered value for the map.
    return {icon.fontFamily, icon.codePoint, icon.fontWeight ? icon.fontWeight->value : 0, icon.matchTextDirection};
}

struct Index {
    QHash<QString, qsizetype> byName;
    std::map<IconKey, qsizetype> byIcon;
};

const Index& index() {
    static const Index built = [] {
        Index out;
        const std::span<const IconRow> rows = iconTable();
        out.byName.reserve(qsizetype(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out.byName.insert(QString::fromLatin1(rows[i].name), qsizetype(i));
            // The key comes from the icon `iconDataOf` builds, the same way reading makes it, so
            // an icon read by name is found again on writing. A change to that function reaches
            // both directions.
            out.byIcon.emplace(keyOf(iconDataOf(rows[i].font, rows[i].codePoint)), qsizetype(i));
        }
        return out;
    }();
    return built;
}

} // namespace

kit::IconData iconDataOf(IconFont font, char32_t codePoint) {
    switch (font) {
    case IconFont::material:
        return kit::IconData::material(codePoint);
    case IconFont::fontAwesomeSolid:
        return kit::IconData::fontAwesomeSolid(codePoint);
    case IconFont::fontAwesomeRegular:
        return kit::IconData::fontAwesomeRegular(codePoint);
    case IconFont::fontAwesomeBrands:
        return kit::IconData::fontAwesomeBrands(codePoint);
    }
    // A font value outside the enum gives a default icon.
    return {};
}

std::optional<kit::IconData> iconDataFromJson(const base::Value& name) {
    if (!name.isString()) return std::nullopt;
    const auto it = index().byName.constFind(name.toString());
    if (it == index().byName.cend()) return std::nullopt;
    const IconRow& row = iconTable()[std::size_t(*it)];
    return iconDataOf(row.font, row.codePoint);
}

base::Value iconDataToJson(const std::optional<kit::IconData>& icon) {
    if (!icon) return {};
    const auto it = index().byIcon.find(keyOf(*icon));
    if (it == index().byIcon.end()) return {};
    return base::Value(iconTable()[std::size_t(it->second)].name);
}
