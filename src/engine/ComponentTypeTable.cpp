/*
 * Maps component type names to their constant rows and to factories that make new components. A
 * hash built on first use points into the row array and starts every name with a StandInT factory;
 * a few types get their own class at once, and define() replaces the factory of others later.
 * create() runs whichever factory is current, so a document can be loaded with types that have no
 * class of their own yet. The set of names is closed: one without a row can be neither created nor
 * defined.
 */
#include "engine/ComponentTypeTable.h"

#include "engine/AppT.h"
#include "engine/DataSourceT.h"
#include "engine/ForLaYouT.h"
#include "engine/HostWidgetT.h"
#include "engine/PageAdapterT.h"
#include "engine/PageT.h"
#include "engine/StandInT.h"
#include "engine/VarnAppT.h"

namespace {

// Look-ups go by the first column, which must stay unique because a repeated name would replace
// the earlier entry in the hash. The second column is no key: TextFieldT and TextFieldItemT share
// the same label. The array lives as long as the program, which the pointers and references into
// it rely on.
constexpr ComponentTypeRow kRows[] = {
    {u"AppT", u"应用", u"pageList"},
    {u"PageT", u"页面", u"child"},
    {u"AlignT", u"对齐", u"child"},
    {u"ColumnT", u"列布局", u"children"},
    {u"ContainerT", u"容器", u"child"},
    {u"RowT", u"行布局", u"children"},
    {u"SingleChildScrollViewT", u"滚动容器[单子]", u"child"},
    {u"TextT", u"文本", u""},
    {u"AutoSizeTextGroupT", u"文本自动缩放组", u"child"},
    {u"RaisedButtonT", u"按钮", u"child"},
    {u"ExpandedT", u"行列扩充", u"child"},
    {u"ImageT", u"网络图像", u""},
    {u"VideoT", u"网络视频", u""},
    {u"ScrollBarNormT", u"滚动条", u""},
    {u"ListViewT", u"滚动容器[多子]", u"children"},
    {u"ScaffoldT", u"脚手架", u"body"},
    {u"AppBarT", u"AppBar", u"title"},
    {u"DataSourceT", u"数据源", u""},
    {u"TextFieldT", u"输入框", u""},
    {u"RepaintBoundaryT", u"渲染边界", u"child"},
    {u"RichFieldT", u"富文本块", u""},
    {u"NoteT", u"笔记", u"children"},
    {u"QuoteT", u"引言块", u"children"},
    {u"ListT", u"列表块", u"children"},
    {u"NoteImageT", u"图像块", u""},
    {u"NoteLineT", u"分割线块", u""},
    {u"NoteCheckBoxT", u"待办块", u"children"},
    {u"ForLaYouT", u"循环视图", u"child"},
    {u"BottomNavigationT", u"底部导航", u""},
    {u"IconT", u"图标", u""},
    {u"SwiperT", u"轮播器", u"children"},
    {u"TabDivT", u"选项卡", u"tabHeader"},
    {u"StackT", u"层叠布局", u"children"},
    {u"PositionedT", u"绝对定位", u"child"},
    {u"SelectListBoxT", u"下拉框", u""},
    {u"SwitchT", u"开关", u""},
    {u"GestureDetectorT", u"事件包装", u"child"},
    {u"WrapT", u"弹性布局", u"children"},
    {u"RotatingT", u"旋转缩放", u"child"},
    {u"PopupMenuButtonT", u"屏幕菜单", u"child"},
    {u"DateTimeSelectT", u"日期时间框", u""},
    {u"IconButtonT", u"图标按钮", u"icon"},
    {u"FormT", u"表单组", u"itemWidget"},
    {u"FormM2T", u"表单组2", u"itemWidget"},
    {u"FormItemT", u"表单item", u"rightWidget"},
    {u"PageAdapterT", u"页面适配器", u""},
    {u"FromTitleT", u"表单标题", u""},
    {u"TextFieldItemT", u"输入框", u""},
    {u"SelectedItemT", u"选择项", u"extraWidget"},
    {u"LineChartsT", u"折线图", u""},
    {u"LineChartVarnT", u"线形图", u""},
    {u"BarChartVarnT", u"柱状图", u""},
    {u"RadarChartVarnT", u"雷达图", u""},
    {u"TransformRotateT", u"高级旋转", u"child"},
    {u"TransformTranslateT", u"高级变换", u"child"},
    {u"TransformScaleT", u"高级缩放", u"child"},
    {u"ListenerT", u"底层事件监听", u"child"},
    {u"InkWellT", u"水波纹", u"child"},
    {u"SizedBoxT", u"宽高约束", u"child"},
    {u"FlatButtonT", u"扁平按钮", u"child"},
    {u"CardT", u"卡片", u"child"},
    {u"FloatingActionButtonT", u"浮动按钮", u"child"},
    {u"CheckboxT", u"复选框", u""},
    {u"SelectListBoxMultipleT", u"多选框", u""},
    {u"RefreshIndicatorT", u"下拉刷新", u"child"},
    {u"MarqueeT", u"跑马灯", u""},
    {u"VarnAppT", u"瓦恩应用", u""},
    {u"HostWidgetT", u"宿主视图", u"child"},
    {u"JsonViewT", u"Json视图", u""},
    {u"BackButtonT", u"返回按钮", u""},
    {u"SearchBoxT", u"搜索框", u""},
    {u"MultiMediaEditorT", u"多媒体编辑器", u""},
    {u"SafeAreaT", u"安全视图", u"child"},
    {u"MaterialT", u"Material材质", u"child"},
    {u"SmartTipsT", u"智能提示", u"child"},
    {u"TipTagsT", u"提示标签", u"child"},
    {u"MarkdownT", u"Markdown", u""},
    {u"IntrinsicWidthT", u"尽可能宽", u"child"},
    {u"IntrinsicHeightT", u"尽可能高", u"child"},
    {u"AnimationT", u"动画", u"child"},
    {u"SlidableT", u"滑动菜单容器", u"child"},
    {u"SlideActionT", u"滑动菜单项(基础)", u"child"},
    {u"IconSlideActionT", u"滑动菜单项(图标)", u"iconWidget"},
    {u"CircularProgressIndicatorT", u"圆形进度动画", u""},
    {u"CircularPercentIndicatorT", u"圆形进度条", u"header"},
    {u"LinearPercentIndicatorT", u"条形进度条", u"leading"},
    {u"ChooseCodeT", u"条码", u""},
    {u"TQGoodsStorageT", u"商品外层容器", u"menuChild"},
    {u"TQCustomMenuViewT", u"商品菜单", u""},
    {u"TQSearcherBoxExT", u"商品搜索框", u""},
    {u"AdminScrollViewT", u"通用布局", u"children"},
    {u"SearchBottomButtonT", u"搜底按钮", u""},
    {u"ColorFilteredT", u"灰度视图", u"child"},
    {u"PieChartsT", u"饼图", u""},
    {u"BarChartsT", u"条形图横", u""},
    {u"AdminButtonT", u"底部按钮", u""},
    {u"VisibilityT", u"显示隐藏", u"child"},
    {u"DataTableT", u"数据报表", u""},
    {u"SwitchListTileItemT", u"表单开关", u""},
    {u"BaseDialogT", u"基础弹窗", u"child"},
    {u"AdminMultiItemT", u"弹窗项", u""},
    {u"AdminDialogTextFieldT", u"弹框输入", u"suffix"},
    {u"AdminLoginTextFieldT", u"登录输入", u""},
    {u"AdminExpansionPanelSelectT", u"选择台桌", u""},
    {u"AdminMenuSelectItemT", u"类目选择", u"extraChildren"},
    {u"AdminMultiTabsSelectT", u"mTabs", u""},
    {u"AdminBottomSelectT", u"底部选择", u""},
    {u"DataGridT", u"简单表格", u""},
    {u"TQBlocPermissionsAdapterT", u"塔默权限适配器", u"child"},
    {u"AdminGridViewCountT", u"GridCount", u"children"},
    {u"DataTableSearchT", u"报表搜索", u""},
    {u"TreeViewT", u"树形选择", u"extraWidget"},
    {u"AnalysisItemT", u"数据指标", u""},
    {u"WCardT", u"卡片基础", u"child"},
    {u"WCardGroupT", u"卡片分组", u"children"},
    {u"WItemT", u"基础条目", u"childKey"},
    {u"WItemKeyValueT", u"通用条目", u"childValue"},
    {u"WItemTextT", u"文本条目", u"action"},
    {u"WItemTextFieldT", u"输入框条目", u"action"},
    {u"WItemSwichT", u"开关条目", u"action"},
    {u"WItemCheckBoxT", u"单复选条目", u"action"},
    {u"WItemValuesT", u"数组标签条目", u"action"},
    {u"WItemActionButtonT", u"条目事件按钮", u""},
    {u"WGridViewCountT", u"数量网格布局", u"children"},
    {u"WGridViewExtentT", u"范围网格布局", u"children"},
    {u"WIconTextButtonT", u"图标文本按钮", u""},
    {u"WColoredBoxT", u"背景颜色框", u"child"},
};

// What the hash keeps for a name: the constant row, which it does not own, and the replaceable way
// to make a component.
struct Entry {
    const ComponentTypeRow* row;
    ComponentTypeTable::Factory factory;
    bool built = false;
};

QHash<QString, Entry>& entries() {
    // Built at the first call, so code that runs during static initialisation can already use the
    // table. The language makes sure that this building happens once, even if several threads
    // arrive together.
    static QHash<QString, Entry> table = [] {
        QHash<QString, Entry> t;
        t.reserve(static_cast<qsizetype>(std::size(kRows)));
        // r refers to the array element itself, so the factory that captures it by reference stays
        // valid after the loop; with a copy in the loop variable it would dangle.
        for (const auto& r : kRows)
            t.insert(QString::fromUtf16(r.componentType), Entry{&r, [&r] { return std::make_shared<StandInT>(r); }});
        // These lines have to follow the loop, whose insert would overwrite them. The names must
        // match rows exactly: operator[] would add an entry with a null row for an unknown one,
        // and create() would then accept a type that row() does not know.
        t[QStringLiteral("AppT")].factory = [] { return std::make_shared<AppT>(); };
        t[QStringLiteral("AppT")].built = true;
        t[QStringLiteral("PageT")].factory = [] { return std::make_shared<PageT>(); };
        t[QStringLiteral("PageT")].built = true;
        t[QStringLiteral("VarnAppT")].factory = [] { return std::make_shared<VarnAppT>(); };
        t[QStringLiteral("VarnAppT")].built = true;
        t[QStringLiteral("PageAdapterT")].factory = [] { return std::make_shared<PageAdapterT>(); };
        t[QStringLiteral("PageAdapterT")].built = true;
        t[QStringLiteral("HostWidgetT")].factory = [] { return std::make_shared<HostWidgetT>(); };
        t[QStringLiteral("HostWidgetT")].built = true;
        t[QStringLiteral("DataSourceT")].factory = [] { return std::make_shared<DataSourceT>(); };
        t[QStringLiteral("DataSourceT")].built = true;
        t[QStringLiteral("ForLaYouT")].factory = [] { return std::make_shared<ForLaYouT>(); };
        t[QStringLiteral("ForLaYouT")].built = true;
        return t;
    }();
    return table;
}

} // namespace

// Gives the rows in array order, whether or not a type has its own class; define() does not affect
// them.
std::span<const ComponentTypeRow> ComponentTypeTable::rows() {
    return kRows;
}

// Null for an unknown name. A row found here points into the constant array, so it may be kept,
// and a later define() leaves it unchanged.
const ComponentTypeRow* ComponentTypeTable::row(const QString& componentType) {
    const auto it = entries().constFind(componentType);
    return it == entries().cend() ? nullptr : it->row;
}

// Each call runs the factory anew. "PageT" gives a PageT, "TextT" a StandInT carrying its row
// until define() has replaced that factory, and an unknown name null, which the JSON reader
// reports as an unsupported type before skipping the node.
ComponentRef ComponentTypeTable::create(const QString& componentType) {
    const auto it = entries().constFind(componentType);
    return it == entries().cend() ? nullptr : it->factory();
}

// Hands back the former factory, so the caller can build on it or put it back later. An unknown
// name changes nothing and yields an empty factory. Components already created stay as they are;
// only later create() calls see the change. The factory is stored without a check, so it must be
// callable.
ComponentTypeTable::Factory ComponentTypeTable::define(const QString& componentType, Factory factory) {
    const auto it = entries().find(componentType);
    if (it == entries().end()) return {};
    it->built = true;
    return std::exchange(it->factory, std::move(factory));
}

bool ComponentTypeTable::isBuilt(const QString& componentType) {
    const auto it = entries().constFind(componentType);
    return it != entries().cend() && it->built;
}
