/*
 * Decides which component may be placed in which slot of another, gives the hint text for a
 * refusal, and holds the design palette and default page sizes. The LayoutRules constructor fills
 * the rule lists and hint texts, then builds the palette, asking ComponentTypeTable for a
 * prototype per entry. rules checks the child's own limits first and the parent slot's second, and
 * takes its refusal text from tips. Callers of lr() share one instance, built on the first call;
 * the DesignStatics values are likewise built on first use and kept.
 */
#include "engine/LayoutRules.h"

#include "base/TextForm.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "kit/focus/Focus.h"
#include "kit/navigation/Navigator.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

const QString kGenericTips = u"拖动我到你想要放置的位置进行布局"_s;

enum class Glyph { none, filled, outlined, rounded };

// One palette entry as written in the table below: the type, its icon and the arguments its prototype takes.
struct EntrySpec {
    const char16_t* type;
    char32_t codePoint = 0;
    Glyph glyph = Glyph::filled;
    // Comes after glyph in the aggregate, so an entry with arguments has to spell out its glyph
    // even when it is the default, filled.
    std::vector<std::pair<QString, Value>> arguments{};
};

// Material code points of the palette's icons.
constexpr char32_t kTextFields = 0xE262, kGroup = 0xE7EF, kInsertEmoticon = 0xE24E, kMenu = 0xE5D2, kImage = 0xE3F4,
                   kMotionPhotosOn = 0xE9C1, kBorderAll = 0xE228, kTextFormat = 0xE165, kAutorenew = 0xE863,
                   kTab = 0xE8D8, kRotate90Ccw = 0xE418, kAdd = 0xE145, kQrCode = 0xEF6B, kMediation = 0xEFA7,
                   kCompare = 0xE3B9, kSearch = 0xE8B6, kColorLens = 0xE3B7, kCheckBoxOutlineBlank = 0xE835,
                   kList = 0xE896, kLabelOutline = 0xE893, kForward10 = 0xE056, kViewColumn = 0xE8EC,
                   kViewWeek = 0xE8F3, kZoomOutMap = 0xE56B, kFormatAlignCenter = 0xE234, kContentCopy = 0xE14D,
                   kFullscreenExit = 0xE5D1, kWrapText = 0xE25B, kGridView = 0xE9B0, kMouse = 0xE323,
                   kArrowBack = 0xE5C4, kCrop75 = 0xE3C0, kCheckCircle = 0xE86C, kArrowDropDownCircle = 0xE5C6,
                   kDns = 0xE875, kDateRange = 0xE916, kListAlt = 0xE0EE;

// The code point 0 is a filler: glyphOf does not read it when the glyph is none.
EntrySpec plain(const char16_t* type) {
    return {type, 0, Glyph::none};
}

std::optional<kit::IconData> glyphOf(const EntrySpec& e) {
    switch (e.glyph) {
    case Glyph::none:
        return std::nullopt;
    case Glyph::filled:
        return kit::IconData::material(e.codePoint);
    case Glyph::outlined:
        return kit::IconData::materialOutlined(e.codePoint);
    case Glyph::rounded:
        return kit::IconData::materialRounded(e.codePoint);
    }
    return std::nullopt;
}

// Returns null when the table yields no component for the type. The entry stays in the palette all
// the same, so readers of create have to test it, as componentTypeGetNoPack does.
ComponentRef prototype(const EntrySpec& e) {
    ComponentRef c = ComponentTypeTable::create(QString::fromUtf16(e.type));
    if (!c) return nullptr;
    c->componentId = 0;
    for (const auto& [key, value] : e.arguments) {
        // The try stands inside the loop so that one refused argument does not keep the later ones
        // from being set; other exceptions still leave the function.
        try {
            c->setValue(key, value);
        } catch (const ComponentTypeError&) {
            // A family that reads the argument otherwise keeps its constructor's default.
        }
    }
    return c;
}

// Turns specs into entries in their written order and derives both flags from the type name alone.
// TextT ends with allowLayout true and noPack untouched, PageT with allowLayout false, and
// ExpandedT with both true.
PaletteClass paletteClass(const QString& title, const std::vector<EntrySpec>& specs) {
    PaletteClass out{title, {}};
    for (const EntrySpec& e : specs) {
        const QString type = QString::fromUtf16(e.type);
        PaletteEntry entry{.icon = glyphOf(e), .create = prototype(e)};
        entry.allowLayout = type != u"AppT"_s && type != u"PageT"_s && type != u"DataSourceT"_s;
        if (type == u"ExpandedT"_s || type == u"PositionedT"_s) entry.noPack = true;
        out.componentList.push_back(std::move(entry));
    }
    return out;
}

// The palette's classes, in the order the palette shows them.
PaletteClass basicComponents() {
    const Value none = Value(QString());
    return paletteClass(u"基础"_s,
                        {plain(u"AppT"),
                         plain(u"PageT"),
                         plain(u"DataSourceT"),
                         {u"TextT", kTextFields, Glyph::filled, {{u"data"_s, Value(u"文本"_s)}}},
                         {u"AutoSizeTextGroupT", kGroup},
                         {u"AppBarT", kMenu},
                         {u"IconT", kInsertEmoticon},
                         {u"BottomNavigationT", kMenu},
                         {u"ImageT", kImage, Glyph::filled, {{u"src"_s, none}}},
                         {u"VideoT", kMotionPhotosOn, Glyph::filled, {{u"src"_s, none}}},
                         {u"ScaffoldT", kBorderAll},
                         {u"TextFieldT", kTextFormat},
                         {u"SwiperT", kAutorenew},
                         {u"TabDivT", kTab},
                         {u"RotatingT", kRotate90Ccw},
                         {u"TransformRotateT", kRotate90Ccw, Glyph::filled, {{u"angle"_s, Value(0.0)}}},
                         {u"TransformTranslateT", kRotate90Ccw},
                         {u"TransformScaleT", kRotate90Ccw, Glyph::filled, {{u"scale"_s, Value(1.0)}}},
                         {u"RefreshIndicatorT", kAdd},
                         {u"FormT", kAdd},
                         {u"FormM2T", kAdd},
                         {u"FormItemT", kAdd},
                         {u"PageAdapterT", kAdd},
                         {u"AdminScrollViewT", kAdd},
                         {u"ColorFilteredT", kAdd},
                         {u"DataTableT", kAdd},
                         {u"ChooseCodeT", kQrCode, Glyph::outlined},
                         {u"CardT", kMediation},
                         {u"MarqueeT", kMediation, Glyph::filled, {{u"data"_s, Value(u"瓦恩，雕刻你的创造！"_s)}}},
                         {u"JsonViewT", kCompare},
                         {u"SearchBoxT", kSearch},
                         {u"MultiMediaEditorT", kImage},
                         {u"SafeAreaT", kImage},
                         {u"MaterialT", kImage},
                         {u"SmartTipsT", kMediation},
                         {u"TipTagsT", kMediation},
                         {u"MarkdownT", kMediation},
                         {u"SlidableT", kMediation},
                         {u"SlideActionT", kMediation},
                         {u"IconSlideActionT", kMediation},
                         {u"CircularPercentIndicatorT", kMediation},
                         {u"LinearPercentIndicatorT", kMediation},
                         {u"CircularProgressIndicatorT", kMediation},
                         {u"AnimationT", kMediation},
                         {u"WColoredBoxT", kColorLens},
                         {u"VarnAppT", kCheckBoxOutlineBlank, Glyph::filled, {{u"appLink"_s, none}}},
                         {u"HostWidgetT", kCheckBoxOutlineBlank},
                         {u"RepaintBoundaryT", kCheckBoxOutlineBlank}});
}

// ExpandedT and PositionedT, the two types paletteClass marks with noPack, also have onlyPut rules
// in the constructor, so their names must agree in all three spots.
PaletteClass layoutComponents() {
    return paletteClass(u"布局"_s, {{u"ContainerT", kCheckBoxOutlineBlank},
                                    {u"SizedBoxT", kAdd},
                                    {u"SingleChildScrollViewT", kList},
                                    {u"ScrollBarNormT", kLabelOutline, Glyph::rounded},
                                    {u"ListViewT", kList},
                                    {u"ForLaYouT", kForward10},
                                    {u"ColumnT", kViewColumn},
                                    {u"RowT", kViewWeek},
                                    {u"ExpandedT", kZoomOutMap},
                                    {u"AlignT", kFormatAlignCenter},
                                    {u"StackT", kContentCopy},
                                    {u"PositionedT", kFullscreenExit},
                                    {u"VisibilityT", kAdd},
                                    {u"WrapT", kWrapText},
                                    {u"WGridViewCountT", kGridView},
                                    {u"WGridViewExtentT", kGridView},
                                    {u"IntrinsicWidthT", kMediation},
                                    {u"IntrinsicHeightT", kMediation}});
}

PaletteClass buttonComponents() {
    return paletteClass(u"按钮"_s, {{u"GestureDetectorT", kMouse},
                                    {u"IconButtonT", kAdd},
                                    {u"BackButtonT", kArrowBack},
                                    {u"WIconTextButtonT", kAdd},
                                    {u"InkWellT", kAdd},
                                    {u"RaisedButtonT", kCrop75},
                                    {u"SwitchT", kCheckCircle},
                                    {u"PopupMenuButtonT", kMenu},
                                    {u"FlatButtonT", kMediation},
                                    {u"FloatingActionButtonT", kMediation},
                                    {u"CheckboxT", kMediation},
                                    {u"SelectListBoxT", kArrowDropDownCircle},
                                    {u"SelectListBoxMultipleT", kDns},
                                    {u"DateTimeSelectT", kDateRange}});
}

PaletteClass formComponents() {
    return paletteClass(u"表单"_s, {plain(u"WCardT"), plain(u"WCardGroupT"), plain(u"WItemT"), plain(u"WItemKeyValueT"),
                                    plain(u"WItemTextT"), plain(u"WItemTextFieldT"), plain(u"WItemSwichT"),
                                    plain(u"WItemCheckBoxT"), plain(u"WItemValuesT"), plain(u"WItemActionButtonT")});
}

PaletteClass chartComponents() {
    return paletteClass(u"图表"_s,
                        {plain(u"LineChartVarnT"), plain(u"BarChartVarnT"), plain(u"RadarChartVarnT"),
                         plain(u"LineChartsT"), plain(u"PieChartsT"), plain(u"BarChartsT"), plain(u"DataGridT")});
}

// AdminScrollViewT is also listed in basicComponents, so the palette carries two entries for it; a
// search by type meets the basic one first.
PaletteClass interimComponents() {
    return paletteClass(u"临时区"_s, {plain(u"AdminScrollViewT"),
                                      plain(u"AdminButtonT"),
                                      plain(u"FromTitleT"),
                                      plain(u"TextFieldItemT"),
                                      plain(u"SelectedItemT"),
                                      plain(u"SearchBottomButtonT"),
                                      plain(u"SwitchListTileItemT"),
                                      plain(u"BaseDialogT"),
                                      plain(u"AdminMultiItemT"),
                                      plain(u"AdminDialogTextFieldT"),
                                      plain(u"AdminLoginTextFieldT"),
                                      plain(u"AdminExpansionPanelSelectT"),
                                      plain(u"AdminMenuSelectItemT"),
                                      plain(u"AdminMultiTabsSelectT"),
                                      plain(u"AdminBottomSelectT"),
                                      plain(u"AdminGridViewCountT"),
                                      {u"DataTableSearchT", kAdd},
                                      {u"TreeViewT", kAdd},
                                      {u"AnalysisItemT", kAdd}});
}

PaletteClass businessComponents() {
    return paletteClass(u"塔默业务组件"_s, {{u"TQGoodsStorageT", kListAlt, Glyph::outlined},
                                            {u"TQSearcherBoxExT", kListAlt, Glyph::outlined},
                                            {u"TQCustomMenuViewT", kMenu, Glyph::rounded},
                                            {u"TQBlocPermissionsAdapterT", kMenu, Glyph::rounded}});
}

std::vector<PaletteClass> palette() {
    return {basicComponents(), layoutComponents(),  buttonComponents(),  formComponents(),
            chartComponents(), interimComponents(), businessComponents()};
}

// The child me may go into the parent you under youKey; rules treats the rules listed for a child
// as its complete set of allowed spots.
LayoutRule putRule(const QString& me, const QString& you, const QString& youKey) {
    return {{u"me"_s, me}, {u"you"_s, you}, {u"youKey"_s, youKey}};
}
// The roles are swapped against putRule: here me is the parent, meKey its slot and you the child
// it accepts.
LayoutRule wrapRule(const QString& me, const QString& you, const QString& meKey) {
    return {{u"me"_s, me}, {u"you"_s, you}, {u"meKey"_s, meKey}};
}

// Gives an empty string for an absent name, so a lookup neither throws nor adds to the rule.
QString field(const LayoutRule& rule, const QString& name) {
    const auto it = rule.find(name);
    return it == rule.end() ? QString() : it->second;
}

} // namespace

LayoutRules::LayoutRules() {
    const QString slidable = u"SlidableT"_s, slide = u"SlideActionT"_s, iconSlide = u"IconSlideActionT"_s;
    const QString actions = u"actions"_s, secondary = u"secondaryActions"_s;
    // Naming a child here once bars it from every spot not listed. ExpandedT has two rules, so it
    // fits the children of RowT or ColumnT and nothing else; a type with no rule is not limited by
    // this list.
    ruleMap[u"onlyPut"_s] = {putRule(u"PageT"_s, u"AppT"_s, u"pageList"_s),
                             putRule(u"AppBarT"_s, u"ScaffoldT"_s, u"appBar"_s),
                             putRule(u"ExpandedT"_s, u"RowT"_s, u"children"_s),
                             putRule(u"ExpandedT"_s, u"ColumnT"_s, u"children"_s),
                             putRule(u"PositionedT"_s, u"StackT"_s, u"children"_s),
                             putRule(iconSlide, slidable, actions),
                             putRule(iconSlide, slidable, secondary),
                             putRule(slide, slidable, actions),
                             putRule(slide, slidable, secondary)};
    // Limits a slot instead of a child: the appBar of ScaffoldT takes AppBarT alone, while its
    // slots without a rule stay open. The slide pairs repeat the onlyPut ones from the other side,
    // because that list does not restrict what else SlidableT may hold.
    ruleMap[u"onlyWrap"_s] = {wrapRule(u"AppT"_s, u"PageT"_s, u"pageList"_s),
                              wrapRule(u"ScaffoldT"_s, u"AppBarT"_s, u"appBar"_s),
                              wrapRule(slidable, slide, actions),
                              wrapRule(slidable, slide, secondary),
                              wrapRule(slidable, iconSlide, actions),
                              wrapRule(slidable, iconSlide, secondary)};

    const QString slideTips = u"组件只能放置在【滑动菜单容器】下"_s;
    const QString slotTips = u"本属性只能放置【滑动菜单项(基础)】和【滑动菜单项(图标)】"_s;
    // There is no text for pageList, so a wrong child in that slot of AppT gets this default.
    tipsMap[u"AppT"_s] = {{u"default"_s, u"App不允许拖拽布局"_s}};
    tipsMap[u"ScaffoldT"_s] = {{u"default"_s, u"脚手架一般作为页面下的第一级存在"_s},
                               {u"appBar"_s, u"本属性只能放入AppBar组件"_s}};
    tipsMap[u"AppBarT"_s] = {{u"default"_s, u"本组件只能放入到脚手架的appBar内"_s}};
    tipsMap[u"ExpandedT"_s] = {{u"default"_s, u"组件只能放置在行或列下"_s}};
    tipsMap[u"PositionedT"_s] = {{u"default"_s, u"组件只能放置在层叠布局下"_s}};
    tipsMap[slide] = {{u"default"_s, slideTips}};
    tipsMap[iconSlide] = {{u"default"_s, slideTips}};
    // Has slot texts but no default, so other keys of SlidableT get the generic hint.
    tipsMap[slidable] = {{actions, slotTips}, {secondary, slotTips}};

    // Creates the prototypes, so ComponentTypeTable must be able to create the listed types by
    // now; a failed one leaves an entry with a null create.
    componentClassList = palette();
}

std::optional<QString> LayoutRules::rules(const Component* me, const Component* you, const QString& key) const {
    return rules(me->componentType, you->componentType, key);
}

// Asks whether me may go into the slot key of you: nullopt means yes, a text is the hint for the
// refusal. For ExpandedT into StackT under children, two onlyPut rules name it but neither
// matches, so the default text of ExpandedT comes back. PageT into AppT under pageList passes both
// lists.
std::optional<QString> LayoutRules::rules(const QString& me, const QString& you, const QString& key) const {
    const auto& put = ruleMap.at(u"onlyPut"_s);
    bool putNamed = false, putAllowed = false;
    for (const LayoutRule& r : put) {
        if (field(r, u"me"_s) != me) continue;
        // Remembers that the child is limited at all: an unlisted child passes, a listed one needs
        // a full match. The scan goes on because a later rule may allow the spot.
        putNamed = true;
        if (field(r, u"you"_s) == you && field(r, u"youKey"_s) == key) putAllowed = true;
    }
    if (putNamed && !putAllowed) return tips(me, key);
    const auto& wrap = ruleMap.at(u"onlyWrap"_s);
    bool wrapNamed = false, wrapAllowed = false;
    for (const LayoutRule& r : wrap) {
        // The arguments cross over here: a wrap rule's me is the parent, so it is compared with
        // you. TextT into the appBar of ScaffoldT finds the AppBarT rule, does not match it and is
        // refused.
        if (field(r, u"me"_s) != you || field(r, u"meKey"_s) != key) continue;
        wrapNamed = true;
        if (field(r, u"you"_s) == me) wrapAllowed = true;
    }
    // The slot refuses, so the hint is the parent's: ScaffoldT has a text of its own for appBar.
    if (wrapNamed && !wrapAllowed) return tips(you, key);
    return std::nullopt;
}

QString LayoutRules::tips(const Component* component, const std::optional<QString>& key) const {
    return tips(component->componentType, key);
}

// Looks for the text of the key, then the type's default, then the generic hint. With the key
// actions, SlidableT gets its slot text, while SlideActionT has only a default and gets that.
QString LayoutRules::tips(const QString& componentType, const std::optional<QString>& key) const {
    const auto entry = tipsMap.constFind(componentType);
    if (entry == tipsMap.cend()) return kGenericTips;
    if (key)
        if (const auto text = entry->constFind(*key); text != entry->cend()) return *text;
    return entry->value(u"default"_s, kGenericTips);
}

// Searches by the prototype's own componentType, not by the name in the spec. Entries without a
// prototype are skipped, and a type that is not found counts as false.
bool LayoutRules::componentTypeGetNoPack(const QString& componentType) const {
    for (const PaletteClass& c : componentClassList)
        for (const PaletteEntry& e : c.componentList)
            if (e.create && e.create->componentType == componentType) return e.noPack.value_or(false);
    return false;
}

// The language makes this initialisation thread-safe, but not re-entrant. Since building the rules
// creates the prototypes, component constructors and setValue must not call lr() on that path:
// entering a static's initialisation again is undefined behaviour.
const LayoutRules& lr() {
    static const LayoutRules rules;
    return rules;
}

// Sizes by device name. pageWidth and pageHeight take theirs from the mobile entry, so the keys
// mobile, width and height must match what mobileSide is asked for.
const Value& DesignStatics::layoutSize() {
    static const Value sizes = [] {
        auto size = [](std::int64_t w, std::int64_t h) {
            auto m = base::Ref<base::Map>(new base::Map);
            m->insert(u"width"_s, Value(w));
            m->insert(u"height"_s, Value(h));
            return Value(m);
        };
        auto m = base::Ref<base::Map>(new base::Map);
        m->insert(u"mobile"_s, size(414, 736));
        m->insert(u"pc"_s, size(1024, 768));
        return Value(m);
    }();
    return sizes;
}

namespace {
double mobileSide(const char16_t* side) {
    const Value mobile = DesignStatics::layoutSize().asMap()->value(QStringView(u"mobile"));
    return base::textForm(mobile.asMap()->value(QStringView(side))).toDouble();
}
} // namespace

double DesignStatics::pageWidth() {
    static const double width = mobileSide(u"width");
    return width;
}

// Gives 736, as pageWidth gives 414; each is read once, so a change to the table after the first
// call would not show.
double DesignStatics::pageHeight() {
    static const double height = mobileSide(u"height");
    return height;
}

// Allocated on first use with no destructor run at exit, so the reference stays valid while other
// statics are torn down.
kit::FocusNode& DesignStatics::hookKey() {
    static kit::FocusNode* node = new kit::FocusNode;
    return *node;
}

// One key for the whole program, created on first use; the returned reference lives as long as the
// static.
const std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>>& DesignStatics::designNavigatorKey() {
    // "varnDesign"
    static const auto key = kit::GlobalKey<kit::NavigatorState>::create();
    return key;
}
