// The bottom navigation, tab, carousel and slidable-row documents: the conformance rows of every type and the
// reading rules where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Each row carries whole documents of one type, and the three of a row list the same keys, nulls
// included. A key added to a type therefore has to be added in all three places. The wrong and
// right pairs mark how strict a key is about its kind: a whole number is wrong for
// selectedFontSize, where 12.0 is the written form, and 2000.0 is wrong for autoplayDelay, which
// is written as 3000.
std::vector<ConformanceRow> navigationRows() {
    // The palette and absent forms differ where a type has starting values. The slidable's
    // movementDuration is 200 milliseconds in the palette but zero when the key is absent, and
    // closeOnTap is true against null. BottomNavigationT goes the other way with items: null in
    // the palette, two ready-made entries when absent. Copying one form into the other would lose
    // these differences.
    return {
        {.type = u"BottomNavigationT"_s,
         .palette =
             uR"({"componentType":"BottomNavigationT","componentId":null,"componentAlias":null,"backgroundColor":null,"unselectedItemColor":null,"selectedItemColor":null,"unselectedFontSize":12.0,"selectedFontSize":14.0,"activeTextColors":null,"items":null,"index":0,"iconSize":24.0,"badgesData":null})"_s,
         .absent =
             uR"({"componentType":"BottomNavigationT","componentId":null,"componentAlias":null,"backgroundColor":null,"unselectedItemColor":null,"selectedItemColor":null,"unselectedFontSize":null,"selectedFontSize":null,"activeTextColors":null,"items":[{"title":"首页","icons":"home","activeIcons":null},{"title":"我的","icons":"account_circle","activeIcons":null}],"index":null,"iconSize":null,"badgesData":null})"_s,
         .wrongKey = u"selectedFontSize"_s,
         .wrongValue = uR"(14)"_s,
         .rightKey = u"index"_s,
         .rightValue = uR"(2)"_s,
         .full =
             uR"({"componentType":"BottomNavigationT","componentId":1,"componentAlias":"tabs","backgroundColor":4294967295,"unselectedItemColor":4288585374,"selectedItemColor":4280391411,"unselectedFontSize":12.0,"selectedFontSize":14.0,"activeTextColors":4294901760,"items":[{"title":"首页","icons":"home","activeIcons":"home_filled"},{"title":"订单","icons":"receipt","activeIcons":null},{"title":"我的","icons":"person","activeIcons":null}],"index":1,"iconSize":26.0,"badgesData":{"1":5,"2":null}})"_s},
        {.type = u"TabDivT"_s,
         .palette =
             uR"({"componentType":"TabDivT","componentId":null,"indicatorWeight":2.0,"indicatorPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"labelPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"isScrollable":true,"allowScrolling":true,"labelColor":4278190080,"indicatorColor":4280391411,"tabHeader":null,"tabBody":null,"tabHeaderAlignment":"center","tabHeaderBackGroundColor":0,"tabHeaderHeight":30.0,"index":0,"onIndexChange":"","componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"TabDivT","componentId":null,"indicatorWeight":null,"indicatorPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"labelPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"isScrollable":null,"allowScrolling":null,"labelColor":null,"indicatorColor":null,"tabHeader":null,"tabBody":null,"tabHeaderAlignment":null,"tabHeaderBackGroundColor":null,"tabHeaderHeight":null,"index":null,"onIndexChange":"","componentAlias":null})"_s,
         .wrongKey = u"isScrollable"_s,
         .wrongValue = uR"("no")"_s,
         .rightKey = u"tabHeaderHeight"_s,
         .rightValue = uR"(40.0)"_s,
         .full =
             uR"({"componentType":"TabDivT","componentId":1,"indicatorWeight":3.0,"indicatorPadding":{"top":0.0,"right":4.0,"bottom":0.0,"left":4.0},"labelPadding":{"top":0.0,"right":8.0,"bottom":0.0,"left":8.0},"isScrollable":false,"allowScrolling":false,"labelColor":4278190080,"indicatorColor":4294901760,"tabHeader":[{"componentType":"TextT","componentId":2,"componentAlias":"h1","data":"全部","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":null,"stepGranularity":null,"fontWeight":null,"textDecoration":null,"isLink":null,"linkData":null}],"tabBody":[{"componentType":"SizedBoxT","componentId":3,"componentAlias":"page1","width":null,"height":100.0,"child":null}],"tabHeaderAlignment":"centerLeft","tabHeaderBackGroundColor":4294967295,"tabHeaderHeight":40.0,"index":0,"onIndexChange":"","componentAlias":"tabs"})"_s},
        {.type = u"SwiperT"_s, .palette = uR"({"componentType":"SwiperT","componentId":null,"componentAlias":null,"children":null,"layout":"DEFAULT","autoplay":false,"autoplayDelay":3000,"autoplayDisableOnInteraction":true,"duration":300,"index":null,"loop":true,"scrollDirection":"horizontal","containerHeight":null,"containerWidth":null,"viewportFraction":1.0,"itemHeight":null,"itemWidth":null,"outer":false,"scale":1.0,"showArrow":false})"_s, .absent = uR"({"componentType":"SwiperT","componentId":null,"componentAlias":null,"children":null,"layout":null,"autoplay":null,"autoplayDelay":null,"autoplayDisableOnInteraction":null,"duration":null,"index":null,"loop":null,"scrollDirection":null,"containerHeight":null,"containerWidth":null,"viewportFraction":null,"itemHeight":null,"itemWidth":null,"outer":null,"scale":null,"showArrow":null})"_s, .wrongKey = u"autoplayDelay"_s, .wrongValue = uR"(2000.0)"_s, .rightKey = u"scale"_s, .rightValue = uR"(0.8)"_s, .full = uR"({"componentType":"SwiperT","componentId":1,"componentAlias":"banner","children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"p1","width":null,"height":100.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":null,"height":100.0,"child":null}],"layout":"STACK","autoplay":true,"autoplayDelay":2000,"autoplayDisableOnInteraction":false,"duration":500,"index":1,"loop":false,"scrollDirection":"vertical","containerHeight":200.0,"containerWidth":300.0,"viewportFraction":0.8,"itemHeight":180.0,"itemWidth":240.0,"outer":true,"scale":0.9,"showArrow":true})"_s},
        {.type = u"SlidableT"_s,
         .palette =
             uR"({"componentType":"SlidableT","componentId":null,"componentAlias":null,"child":null,"actions":null,"secondaryActions":null,"showAllActionsThreshold":0.5,"actionExtentRatio":0.25,"movementDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":200,"microseconds":0},"direction":"horizontal","closeOnScroll":true,"enabled":true,"fastThreshold":null})"_s,
         .absent =
             uR"({"componentType":"SlidableT","componentId":null,"componentAlias":null,"child":null,"actions":null,"secondaryActions":null,"showAllActionsThreshold":null,"actionExtentRatio":null,"movementDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"direction":null,"closeOnScroll":null,"enabled":null,"fastThreshold":null})"_s,
         .wrongKey = u"actionExtentRatio"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"enabled"_s,
         .rightValue = uR"(false)"_s,
         .full =
             uR"({"componentType":"SlidableT","componentId":1,"componentAlias":"row","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"content","width":null,"height":60.0,"child":null},"actions":[{"componentType":"SlideActionT","componentId":3,"componentAlias":"pin","child":null,"color":4280391411,"closeOnTap":false,"visible":true}],"secondaryActions":[{"componentType":"IconSlideActionT","componentId":4,"componentAlias":"del","icon":"delete","iconWidget":null,"caption":"删除","color":4278190080,"foregroundColor":null,"closeOnTap":true,"visible":true},{"componentType":"SizedBoxT","componentId":5,"componentAlias":null,"width":40.0,"height":null,"child":null}],"showAllActionsThreshold":0.4,"actionExtentRatio":0.2,"movementDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":300,"microseconds":0},"direction":"vertical","closeOnScroll":false,"enabled":true,"fastThreshold":1800.0})"_s},
        {.type = u"SlideActionT"_s,
         .palette =
             uR"({"componentType":"SlideActionT","componentId":null,"componentAlias":null,"child":null,"color":null,"closeOnTap":true,"visible":true})"_s,
         .absent =
             uR"({"componentType":"SlideActionT","componentId":null,"componentAlias":null,"child":null,"color":null,"closeOnTap":null,"visible":null})"_s,
         .wrongKey = u"color"_s,
         .wrongValue = uR"("red")"_s,
         .rightKey = u"visible"_s,
         .rightValue = uR"(false)"_s,
         .full =
             uR"({"componentType":"SlideActionT","componentId":1,"componentAlias":"pin","child":{"componentType":"TextT","componentId":2,"componentAlias":null,"data":"置顶","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":null,"stepGranularity":null,"fontWeight":null,"textDecoration":null,"isLink":null,"linkData":null},"color":4294940672,"closeOnTap":false,"visible":true})"_s},
        {.type = u"IconSlideActionT"_s,
         .palette =
             uR"({"componentType":"IconSlideActionT","componentId":null,"componentAlias":null,"icon":null,"iconWidget":null,"caption":null,"color":null,"foregroundColor":null,"closeOnTap":true,"visible":true})"_s,
         .absent =
             uR"({"componentType":"IconSlideActionT","componentId":null,"componentAlias":null,"icon":null,"iconWidget":null,"caption":null,"color":null,"foregroundColor":null,"closeOnTap":null,"visible":null})"_s,
         .wrongKey = u"caption"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"caption"_s,
         .rightValue = uR"("删除")"_s,
         .full =
             uR"({"componentType":"IconSlideActionT","componentId":1,"componentAlias":"del","icon":"delete","iconWidget":{"componentType":"IconT","componentId":2,"icon":"star","size":12.0,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":null},"caption":"删除","color":4294198070,"foregroundColor":4294967295,"closeOnTap":true,"visible":false})"_s},
    };
}

} // namespace

// Each row above becomes a parameter of the ComponentConformance suite, and conformanceName gives
// the tests their names. A further navigation type joins the suite by getting a row in
// navigationRows().
INSTANTIATE_TEST_SUITE_P(Navigation, ComponentConformance, ::testing::ValuesIn(navigationRows()), conformanceName);

namespace {

// The node is read without an application or a parent, which is enough for tests that only read,
// set and write values. Registering on each call makes every test independent of the order they
// run in, so registration has to stand being repeated.
ComponentRef readNode(const QString& doc) {
    registerComponentFamilies();
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

// The text is pasted into a bottom bar document, read, and written out again, so the result shows
// what reading has made of it. The word "unread" marks a document that was refused and can't be
// confused with written JSON, which starts with a bracket or is null.
QString itemsOf(const QString& items) {
    ComponentRef bar;
    // Only the reading is inside the try, and only ComponentTypeError is caught. An error while
    // writing, or one of another kind, still fails the test and doesn't pass as "unread".
    try {
        bar = readNode(uR"({"componentType":"BottomNavigationT","items":)"_s + items + u"}"_s);
    } catch (const ComponentTypeError&) {
        return u"unread"_s;
    }
    return base::jsonEncode(bar->toJson().get(u"items"));
}

} // namespace

TEST(NavigationDocuments, BottomBarItemsReadAndWrite) {
    // The same pair of entries appears in the absent form of the BottomNavigationT row, so a
    // change to the default items has to be made in both places.
    const QString defaults =
        uR"([{"title":"首页","icons":"home","activeIcons":null},{"title":"我的","icons":"account_circle","activeIcons":null}])"_s;
    struct Case {
        QString items;
        QString writes;
    };
    // Null and an empty list both give the default pair, so a document can't ask for a bar without
    // items. A missing field is written as null, an unknown one such as "extra" is dropped, and
    // the fields come out as title, icons, activeIcons whatever order they were read in.
    const Case cases[] = {
        {u"null"_s, defaults},
        {u"[]"_s, defaults},
        {uR"([{"title":"一"}])"_s, uR"([{"title":"一","icons":null,"activeIcons":null}])"_s},
        {uR"([{"activeIcons":"star","icons":"star_border","title":"收藏","extra":1}])"_s,
         uR"([{"title":"收藏","icons":"star_border","activeIcons":"star"}])"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemsOf(c.items), c.writes) << c.items.toStdString();

    // The wrong JSON kind anywhere in the list ends the reading of the document.
    for (const QString& bad : {u"{}"_s, uR"("home")"_s, uR"([1])"_s, uR"([{"title":5}])"_s, uR"([{"icons":["a"]}])"_s})
        EXPECT_EQ(itemsOf(bad), u"unread"_s) << bad.toStdString();
}

// The first half fixes the keys and type names a script is shown, the second half what it may set.
// Both belong together: the records that getValue() hands out must be accepted again by
// setValue().
TEST(NavigationDocuments, BottomBarScriptKeysAndMethods) {
    const ComponentRef bar = readNode(uR"({"componentType":"BottomNavigationT","componentAlias":"nav"})"_s);
    const KeyValueTypes events = bar->getKeyValueType(ComponentKeyType::function);
    // The size is asserted first, because the next line reads the first entry.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, u"onTap"_s);
    // In the full list the event also comes first, ahead of the data keys, so the order of the
    // list is part of what is checked.
    EXPECT_EQ(bar->getKeyValueType(ComponentKeyType::all).front().first, u"onTap"_s);
    // The bar's items are plain records and not components, so no key of it counts as a widget.
    EXPECT_TRUE(bar->getKeyValueType(ComponentKeyType::widget).empty());
    EXPECT_EQ(bar->getValueType(u"items"_s), u"List<BNG>"_s);
    EXPECT_EQ(bar->getValueType(u"badgesData"_s), u"dynamic"_s);

    // The item list a script reads is set back as the same records; anything else is refused.
    const Value items = bar->getValue(u"items"_s);
    ASSERT_TRUE(items.isList());
    // The items are objects with a type name of their own, the one that also appears in
    // "List<BNG>". They are not the maps the document was read from.
    EXPECT_EQ(items.at(0).asObject()->typeName(), u"BNG"_s);
    // A new list made from the second default record replaces both items. The written form then
    // holds that one entry alone, which shows that the records were kept and the defaults not
    // added again.
    bar->setValue(u"items"_s, Value::list({items.at(1)}));
    EXPECT_EQ(base::jsonEncode(bar->toJson().get(u"items")),
              uR"([{"title":"我的","icons":"account_circle","activeIcons":null}])"_s);
    // A list is not enough: its elements must be the records themselves, so a bare title is
    // refused.
    EXPECT_THROW(bar->setValue(u"items"_s, Value::list({Value(u"首页"_s)})), ComponentTypeError);
    // Setting a value converts no numbers in either direction. The index is a whole number and
    // refuses 1.0, while iconSize on the next line is a fraction type and refuses 24.
    EXPECT_THROW(bar->setValue(u"index"_s, Value(1.0)), ComponentTypeError);
    EXPECT_THROW(bar->setValue(u"iconSize"_s, Value(24)), ComponentTypeError);

    // The list holds the bar's own methods, such as updateBadges, next to ones like update and
    // getApp. Only their presence is checked, so further methods can be added without touching
    // this test.
    const ExtendedMethodList methods = bar->getExtendedMethodList();
    for (const QString& name :
         {u"update"_s, u"getApp"_s, u"updateBadges"_s, u"itemNameGetIndex"_s, u"showTips"_s, u"setItemWidget"_s})
        EXPECT_TRUE(methods.contains(name)) << name.toStdString();
}

TEST(NavigationDocuments, CarouselNamesAndNumbers) {
    struct Case {
        QString node;
        QString key;
        QString readsAs;
    };
    // Names and numbers are read leniently. An unknown layout or direction becomes null, and a
    // number in quotes is parsed, so "1500" reads as 1500 and "0.5" as 0.5. A fraction for the
    // whole-number duration is not cut down: 300.5 gives null, not 300.
    const Case cases[] = {
        {uR"({"componentType":"SwiperT","layout":"FANCY"})"_s, u"layout"_s, u"null"_s},
        {uR"({"componentType":"SwiperT","layout":"TINDER"})"_s, u"layout"_s, u"SwiperLayout.TINDER"_s},
        {uR"({"componentType":"SwiperT","scrollDirection":"diagonal"})"_s, u"scrollDirection"_s, u"null"_s},
        {uR"({"componentType":"SwiperT","autoplayDelay":"1500"})"_s, u"autoplayDelay"_s, u"1500"_s},
        {uR"({"componentType":"SwiperT","duration":300.5})"_s, u"duration"_s, u"null"_s},
        {uR"({"componentType":"SwiperT","scale":"0.5"})"_s, u"scale"_s, u"0.5"_s},
    };
    for (const auto& c : cases) {
        const ComponentRef node = readNode(c.node);
        ASSERT_TRUE(node) << c.node.toStdString();
        // Values are compared in their text form. A null becomes the word null, and a named choice
        // is written with its type in front, as in SwiperLayout.TINDER, so one column of strings
        // serves every kind of value.
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }
    // A truth value or a name of the wrong kind ends the reading.
    for (const QString& bad :
         {uR"({"componentType":"SwiperT","loop":"yes"})"_s, uR"({"componentType":"SwiperT","layout":1})"_s})
        EXPECT_THROW(readNode(bad), ComponentTypeError) << bad.toStdString();

    const ComponentRef swiper = readNode(uR"({"componentType":"SwiperT"})"_s);
    // The events are compared as a whole list, so their order and their type name count as well as
    // their keys.
    KeyValueTypes events = swiper->getKeyValueType(ComponentKeyType::function);
    EXPECT_EQ(events, (KeyValueTypes{{u"onTap"_s, u"function"_s}, {u"onIndexChange"_s, u"function"_s}}));
    // The last key is checked because the list follows a fixed order; a key added behind showArrow
    // would show up here.
    EXPECT_EQ(swiper->getKeyValueType(ComponentKeyType::all).back().first, u"showArrow"_s);
}

TEST(NavigationDocuments, EmptyChildListsAreWrittenAsNull) {
    struct Case {
        QString type;
        QStringList lists;
    };
    // Each type is listed with the keys that hold lists of child components.
    const Case cases[] = {
        {u"SlidableT"_s, {u"actions"_s, u"secondaryActions"_s}},
        {u"TabDivT"_s, {u"tabHeader"_s, u"tabBody"_s}},
        {u"SwiperT"_s, {u"children"_s}},
    };
    for (const auto& c : cases) {
        // The node starts with only its type, so the lists are absent until the loop sets them one
        // at a time.
        const ComponentRef node = readNode(u"{\"componentType\":\""_s + c.type + u"\"}"_s);
        for (const QString& key : c.lists) {
            // The empty list is set the way a script would do it and written as null. A saved
            // document therefore can't tell a list that was emptied from one that was never there.
            node->setValue(key, Value::list({}));
            EXPECT_TRUE(node->toJson().get(key).isNull()) << c.type.toStdString() << " " << key.toStdString();
        }
    }
    // The slidable's duration reads as zero when absent; its axis by name.
    const ComponentRef row = readNode(uR"({"componentType":"SlidableT","direction":"vertical"})"_s);
    // The written duration always has its five parts. An absent one comes out as five zeros and
    // not as null, matching the absent form in the SlidableT row; the 200 milliseconds belong to
    // the palette only.
    EXPECT_EQ(base::jsonEncode(row->toJson().get(u"movementDuration")),
              uR"({"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0})"_s);
    EXPECT_EQ(base::textForm(row->getValue(u"direction"_s)), u"Axis.vertical"_s);
    // Three keys fit child, actions and secondaryActions, the ones that hold components in the
    // full SlidableT document. Unlike the bar and the carousel, the row itself offers no events.
    EXPECT_EQ(row->getKeyValueType(ComponentKeyType::widget).size(), 3u);
    EXPECT_TRUE(row->getKeyValueType(ComponentKeyType::function).empty());
    const ComponentRef action = readNode(uR"({"componentType":"IconSlideActionT"})"_s);
    // The position is part of the check: onTap stands at index 5, among the data keys, whereas the
    // bottom bar has it first. A key added in front of it would move it and fail here.
    EXPECT_EQ(action->getKeyValueType(ComponentKeyType::all).at(5).first, u"onTap"_s);
    // This type has no "child" key at all, so a child placed without naming a key belongs under
    // iconWidget.
    EXPECT_EQ(action->defaultChildKey(), u"iconWidget"_s);
}
