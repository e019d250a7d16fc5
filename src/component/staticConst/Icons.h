#pragma once
// The icon-name table: Material names, then Font Awesome names with the "fa_" prefix. Names and icons are each
// unique, so reading a name and writing its icon back agree row for row.
#include "base/Value.h"
#include "kit/widgets/Icon.h"

#include <cstdint>
#include <optional>
#include <span>

enum class IconFont : std::uint8_t { material, fontAwesomeSolid, fontAwesomeRegular, fontAwesomeBrands };

struct IconRow {
    const char* name;
    IconFont font;
    char32_t codePoint;
};

// Every row, in table order.
std::span<const IconRow> iconTable();
kit::IconData iconDataOf(IconFont font, char32_t codePoint);

// The icon of a name, compared exactly; null, a non-text and an unknown name give null.
std::optional<kit::IconData> iconDataFromJson(const base::Value& name);
// The name of an icon of the table; any other icon and null give null.
base::Value iconDataToJson(const std::optional<kit::IconData>& icon);
