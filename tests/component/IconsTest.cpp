/*
 * Checks the table that ties icon names to code points in four icon fonts, together with the
 * conversions built on it. Names go through iconDataFromJson to an icon and back through
 * iconDataToJson, so the table has to be one-to-one for the round trip to hold. The font tests
 * then look for the glyphs in the resolved fonts, first for the table and then for the design
 * palette, and paint a few samples into an offscreen image. The last test covers KeyCodec, where
 * documents carry names and scripts carry icon objects.
 */
#include "component/staticConst/Icons.h"
#include "component/ComponentFamilies.h"
#include "component/staticConst/IconKeyCodec.h"
#include "engine/ComponentTypeError.h"
#include "engine/LayoutRules.h"
#include "kit/host/OffscreenHost.h"
#include "kit/text/FontLibrary.h"
#include "kit/widgets/Basic.h"

#include <QtGui/QRawFont>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

int rowsOf(IconFont font) {
    int n = 0;
    for (const IconRow& row : iconTable())
        n += row.font == font;
    return n;
}

// The four family counts add up to the total, 984 + 988 + 150 + 455 = 2577, so adding a row means
// changing both its family's count and the sum.
TEST(IconTable, HoldsEachFamilyWithUniqueNamesAndIcons) {
    EXPECT_EQ(iconTable().size(), 2577u);
    EXPECT_EQ(rowsOf(IconFont::material), 984);
    EXPECT_EQ(rowsOf(IconFont::fontAwesomeSolid), 988);
    EXPECT_EQ(rowsOf(IconFont::fontAwesomeRegular), 150);
    EXPECT_EQ(rowsOf(IconFont::fontAwesomeBrands), 455);
    std::set<QString> names;
    // The font is part of the key because one code point may serve two faces: 0xF2B9 is
    // fa_addressBook in the regular face and fa_solidAddressBook in the solid one.
    std::set<std::pair<IconFont, char32_t>> icons;
    for (const IconRow& row : iconTable()) {
        EXPECT_TRUE(names.insert(QString::fromLatin1(row.name)).second) << row.name;
        EXPECT_TRUE(icons.insert({row.font, row.codePoint}).second) << row.name;
    }
    EXPECT_STREQ(iconTable()[0].name, "threesixty");
    // Index 984 equals the number of material rows, so a material row added ahead of this one
    // moves it as well as the counts.
    EXPECT_STREQ(iconTable()[984].name, "fa_fiveHundredPx");
    EXPECT_STREQ(iconTable().back().name, "fa_zhihu");
}

TEST(IconTable, EveryNameReadAndWrittenGivesItselfBack) {
    for (const IconRow& row : iconTable()) {
        const std::optional<kit::IconData> icon = iconDataFromJson(Value(row.name));
        // A miss ends the test here, since the checks below dereference the optional.
        ASSERT_TRUE(icon) << row.name;
        EXPECT_EQ(icon->codePoint, row.codePoint) << row.name;
        // Only material rows may mirror with the text direction. The flag stays on the icon that
        // is written back below, so it takes part in finding the name again.
        EXPECT_FALSE(row.font != IconFont::material && icon->matchTextDirection) << row.name;
        EXPECT_EQ(iconDataToJson(icon), Value(row.name));
    }
}

TEST(IconTable, ReadsTellingRows) {
    struct Case {
        const char* name;
        kit::IconData icon;
    };
    const Case cases[] = {
        {"fa_fiveHundredPx", kit::IconData::fontAwesomeBrands(0xF26E)},
        {"fa_addressBook", kit::IconData::fontAwesomeRegular(0xF2B9)},
        {"fa_solidAddressBook", kit::IconData::fontAwesomeSolid(0xF2B9)},
        {"fa_lock", kit::IconData::fontAwesomeSolid(0xF023)},
        {"fa_alipay", kit::IconData::fontAwesomeBrands(0xF642)},
        {"fa_lungsVirus", kit::IconData::fontAwesomeSolid(0xE067)},
        {"fa_ad", kit::IconData::fontAwesomeSolid(0xF641)},
        {"add", kit::IconData::material(0xE145)},
        {"home", kit::IconData::material(0xE88A)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iconDataFromJson(Value(c.name)), c.icon) << c.name;
    // Names are spelled like identifiers: 360 becomes threesixty and class gets a trailing
    // underscore. The raw spellings are expected to fail in the next test.
    EXPECT_TRUE(iconDataFromJson(Value("threesixty")));
    EXPECT_TRUE(iconDataFromJson(Value("class_")));
}

// Lookup is exact, so case and surrounding spaces count, and a value that is no string gives null
// instead of throwing.
TEST(IconTable, UnknownAndWrongTypedNamesReadAsNull) {
    for (const Value& name :
         {Value(), Value(42), Value(true), Value::map(), Value(""), Value("Add"), Value(" add"), Value("add "),
          Value("360"), Value("class"), Value("fa_AddressBook"), Value("addressBook"), Value("fa_500px"),
          Value("fa_solidaddressBook"), Value("3d_rotation"), Value("4k")})
        EXPECT_FALSE(iconDataFromJson(name)) << base::Value(name).isString();
}

TEST(IconTable, IconsOutsideTheTableWriteAsNull) {
    // 0xE88A is the code point of home, so this icon and the mirrored one each differ from a
    // nameable icon in a single field. The brand icon below likewise borrows 0xF023 from the solid
    // lock.
    kit::IconData otherFont = kit::IconData::material(0xE88A);
    otherFont.fontFamily = u"OtherIcons"_s;
    kit::IconData mirrored = kit::IconData::material(0xE88A);
    mirrored.matchTextDirection = true;
    for (const std::optional<kit::IconData>& icon :
         {std::optional<kit::IconData>{}, std::optional(otherFont), std::optional(mirrored),
          std::optional(kit::IconData::material(0x10FFFD)), std::optional(kit::IconData::fontAwesomeBrands(0xF023))})
        EXPECT_TRUE(iconDataToJson(icon).isNull());
}

// Every row's code point is a glyph of its own font, not a fallback's.
TEST(IconFonts, HoldEveryGlyphOfTheTable) {
    std::map<IconFont, QRawFont> fonts;
    for (IconFont font :
         {IconFont::material, IconFont::fontAwesomeSolid, IconFont::fontAwesomeRegular, IconFont::fontAwesomeBrands}) {
        // Code point 0 is a filler: only the family and weight of the sample are used.
        const kit::IconData sample = iconDataOf(font, 0);
        QFont qfont(kit::FontLibrary::instance().resolve({sample.fontFamily}).front());
        // The weight has to be set before the raw font is made, because Qt matches a physical face
        // against the whole QFont request. A sample without a weight asks for normal.
        qfont.setWeight(QFont::Weight(sample.fontWeight.value_or(kit::FontWeight::normal()).value));
        fonts[font] = QRawFont::fromFont(qfont);
        ASSERT_TRUE(fonts[font].isValid());
        // Validity alone proves little, as Qt's matching can settle for another family when the
        // requested one is absent.
        EXPECT_EQ(fonts[font].familyName(), qfont.families().front());
    }
    // The brand 500px is no glyph of the solid face.
    EXPECT_FALSE(fonts[IconFont::fontAwesomeSolid].supportsCharacter(0xF26Eu));
    for (const IconRow& row : iconTable())
        EXPECT_TRUE(fonts[row.font].supportsCharacter(uint(row.codePoint))) << row.name;
}

// The design palette's icons are drawn by their fonts; some of them are glyphs that no name of the table gives, and
// scripts and documents still cannot name those.
TEST(IconFonts, HoldEveryIconOfTheDesignPalette) {
    registerComponentFamilies();
    std::map<QString, QRawFont> fonts;
    int icons = 0;
    for (const PaletteClass& cls : lr().componentClassList)
        for (const PaletteEntry& e : cls.componentList) {
            if (!e.icon) continue;
            ++icons;
            const QString type = e.create ? e.create->componentType : QString();
            // Indexing puts an invalid QRawFont in for a family met for the first time, which
            // triggers the loading below; later entries of that family reuse the loaded font.
            QRawFont& font = fonts[e.icon->fontFamily];
            if (!font.isValid()) {
                font = QRawFont::fromFont(QFont(kit::FontLibrary::instance().resolve({e.icon->fontFamily}).front()));
                ASSERT_TRUE(font.isValid()) << e.icon->fontFamily.toStdString();
            }
            EXPECT_TRUE(font.supportsCharacter(uint(e.icon->codePoint))) << type.toStdString();
        }
    // Without a lower bound the loops above would also pass on an empty palette or on entries that
    // carry no icons.
    EXPECT_GE(icons, 80) << "every palette class has its icons";
    for (const char* name : {"motion_photos_on", "qr_code", "mediation", "grid_view", "list_alt"})
        EXPECT_FALSE(iconDataFromJson(Value(name))) << name;
}

TEST(IconFonts, PaintASampleOfEachFamily) {
    for (const char* name : {"add", "threesixty", "zoom_out_map", "fa_lock", "fa_solidAddressBook", "fa_addressBook",
                             "fa_fiveHundredPx", "fa_zhihu"}) {
        kit::OffscreenHost host({48, 48});
        host.setRoot(kit::make<kit::ColoredBox>(
            {.color = kit::Colors::white,
             .child = kit::make<kit::Center>(
                 {.child = kit::make<kit::Icon>(
                      {.icon = iconDataFromJson(Value(name)), .size = 40, .color = kit::Colors::black})})}));
        const QImage image = host.image();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        // An icon that failed to draw would leave the 48 by 48 box white and the count at 0. The
        // bound of 40 out of 2304 pixels is low enough for thin outlines.
        EXPECT_GT(dark, 40) << name;
    }
}

TEST(IconKeyCodec, DocumentsCarryNamesAndScriptsTheIcons) {
    using Codec = KeyCodec<std::optional<kit::IconData>>;
    EXPECT_EQ(Codec::read(Value("home")), kit::IconData::material(0xE88A));
    EXPECT_FALSE(Codec::read(Value("no_such_icon")));
    // Unlike iconDataFromJson, which gives null for a number, the codec throws on a wrong type and
    // keeps null for unknown names.
    EXPECT_THROW(Codec::read(Value(7)), ComponentTypeError);
    const Value scripted = Codec::get(kit::IconData::material(0xE88A));
    ASSERT_NE(scripted.asObject(), nullptr);
    // The text form pads the code point to five hex digits, so E88A appears as 0E88A.
    EXPECT_EQ(scripted.asObject()->textForm(), u"IconData(U+0E88A)"_s);
    EXPECT_EQ(scripted.asObject()->jsonForm(), Value("home"));
    EXPECT_EQ(Codec::set(scripted), kit::IconData::material(0xE88A));
    // A name is the document's form: a script makes the icon of one with `icon`.
    EXPECT_THROW(Codec::set(Value("fa_lock")), ComponentTypeError);
    // A misspelt name fails just as the valid one above does, so it is the string itself that is
    // refused, not the lookup.
    EXPECT_THROW(Codec::set(Value("fa_Lock")), ComponentTypeError);
    // A copy through the document loses an icon that has no name.
    EXPECT_FALSE(Codec::read(Codec::write(kit::IconData::material(0x10FFFD))));
}

} // namespace
