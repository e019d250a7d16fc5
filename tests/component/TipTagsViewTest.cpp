// The tip banner as a user meets it: its links, the dismissal remembered per component and per text in the
// application cache, the child in place of the text, the animated closing, and the designer's refusal.
#include "ComponentScriptStub.h"

#include "component/widget/TipTagsT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "platform/Box.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// The application cache and the toast sink are shared by the whole process. Each test gets a cache
// in its own temporary directory and a sink that collects texts, and the former ones are put back
// afterwards.
class TipTagsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponentFamilies();
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<platform::BoxStore>(dir.path());
        QString error;
        // The former cache has to be kept before the next statement replaces it.
        saved = EngineStatics::appCache;
        EngineStatics::appCache = store->open(u"zeVided"_s, &error);
        ASSERT_TRUE(EngineStatics::appCache) << error.toStdString();
        // The sink captures this fixture, so it must not stay installed once the test object is
        // gone; TearDown() puts the previous one back.
        previousSink = VarnToast::setSink([this](const ToastRequest& r) { toasts.push_back(r.text); });
    }
    void TearDown() override {
        VarnToast::setSink(previousSink);
        // This also drops the shared reference to the test's box before the store and the
        // directory are destroyed.
        EngineStatics::appCache = saved;
    }

    // Extra keys must begin with a comma. They may repeat a key given above, such as
    // autoShowOrHide; the cases rely on the later value winning.
    static QString bannerDoc(int id, const QString& keys) {
        return uR"({"componentType":"TipTagsT","componentId":)"_s + QString::number(id) +
               uR"(,"tipsText":"库存不足","isHide":false,"isShowTipsIcon":true,"autoShowOrHide":true,
               "allowCustomEvents":false,"customEventsTitle":"去补货")"_s +
               keys + u"}"_s;
    }
    static QString pageOf(const QStringList& banners) {
        return uR"({"componentType":"ColumnT","componentId":50,"children":[)"_s + banners.join(u',') + u"]}"_s;
    }

    // The link spans of every banner's text, by their text.
    static std::vector<kit::TextSpan> links(kit::OffscreenHost& host) {
        // The spans are copied together with their handlers, so they stay callable even if a tap
        // rebuilds the widgets they came from.
        std::vector<kit::TextSpan> out;
        for (kit::Element* e : host.findElementsOfType<kit::RichText>()) {
            // std::get throws if the root of a rich text is not a text span, so this suits only
            // pages whose rich texts start with one.
            const auto& span = std::get<kit::TextSpan>(static_cast<const kit::RichText&>(e->widget()).props.text);
            for (const kit::InlineSpan& child : span.children)
                if (const auto* t = std::get_if<kit::TextSpan>(&child); t && t->onTap) out.push_back(*t);
        }
        return out;
    }
    static QStringList linkTexts(kit::OffscreenHost& host) {
        QStringList out;
        for (const auto& l : links(host))
            out << l.text;
        return out;
    }
    // Calls the link's handler directly instead of sending a pointer event. Only links with the
    // wanted text are counted, so which = 1 means the second link of that text on the page.
    static void tapLink(kit::OffscreenHost& host, const QString& text, int which = 0) {
        int seen = 0;
        for (const auto& l : links(host))
            if (l.text == text && seen++ == which) return l.onTap();
        // This records a failure without ending the test, so the checks after it still run.
        ADD_FAILURE() << "no link " << text.toStdString();
    }

    // Declared ahead of the store because members are destroyed in reverse order: the store goes
    // first, then the directory with its files.
    QTemporaryDir dir;
    std::unique_ptr<platform::BoxStore> store;
    std::shared_ptr<platform::Box> saved;
    VarnToast::Sink previousSink;
    std::vector<QString> toasts;
};

// Gives the element's box in host coordinates, since a transform to a null ancestor runs up to the
// root. An element without a render box gives an empty rectangle.
kit::Rect elementRect(kit::Element* e) {
    auto* box = dynamic_cast<kit::RenderBox*>(e->findRenderObject());
    if (!box) return {};
    return box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
}

// Frames 16 ms apart, as the clock runs.
void pumpFor(kit::OffscreenHost& host, int ms) {
    // The time is rounded up to whole frames: 500 becomes 32 frames or 512 ms, and 200 becomes 13
    // frames or 208 ms.
    for (int t = 0; t < ms; t += 16)
        host.pump(std::chrono::milliseconds(16));
}

} // namespace

TEST_F(TipTagsViewTest, DismissalIsRememberedPerComponentAndPerText) {
    AppScene scene(pageOf({bannerDoc(3, {}), bannerDoc(4, {})}));
    // The application's name is part of the cache key, so it is set before the banner is shown and
    // must be the same in both scenes.
    scene.app->appName = u"shop"_s;
    scene.show();
    EXPECT_EQ(linkTexts(scene.host), (QStringList{u"不再提示"_s, u"不再提示"_s}));
    EXPECT_DOUBLE_EQ(scene.rect(3).height(), 72) << "56 high with 8 of margin on each side";

    tapLink(scene.host, u"不再提示"_s, 0);
    // About half of the closing second has passed, so the height must lie strictly between closed
    // and open.
    pumpFor(scene.host, 500);
    const double halfway = scene.rect(3).height();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 72);
    scene.host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(scene.rect(3).height(), 0) << "the first banner closed";
    EXPECT_DOUBLE_EQ(scene.rect(4).height(), 72) << "the second one stays";

    // Shown again on a later visit only when the text has changed.
    AppScene later(pageOf({bannerDoc(3, {}), bannerDoc(4, {})}));
    // The second scene shares the fixture's cache with the first, which is how the dismissal
    // reaches it.
    later.app->appName = u"shop"_s;
    later.show();
    EXPECT_DOUBLE_EQ(later.rect(3).height(), 0);
    // What was stored is the dismissed text. A new text no longer matches it, so banner 3 opens
    // again and offers its link beside that of banner 4.
    later.byId(3)->setValue(u"tipsText"_s, Value(u"库存已补"_s));
    later.host.pump();
    later.host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(later.rect(3).height(), 72);
    EXPECT_EQ(linkTexts(later.host).size(), 2u);
}

TEST_F(TipTagsViewTest, WhatShowsForEachSetting) {
    // Stored dismissal of the text for every case; only autoShowOrHide true without a child honours it.
    struct Case {
        const char* what;
        QString keys;
        bool open;
        QStringList links;
    };
    // With the dismissal stored, a plain banner stays closed, but one with autoShowOrHide off or
    // with a child still opens. Neither of those offers the link to dismiss it, and isHide closes
    // both kinds.
    const Case cases[] = {
        {"dismissed", {}, false, {}},
        {"memory off", uR"(,"autoShowOrHide":false)"_s, true, {}},
        {"custom link", uR"(,"autoShowOrHide":false,"allowCustomEvents":true)"_s, true, {u"去补货"_s}},
        {"hidden", uR"(,"autoShowOrHide":false,"isHide":true)"_s, false, {}},
        {"child in place of the text",
         uR"(,"child":{"componentType":"TextT","componentId":9,"data":"自定义"})"_s,
         true,
         {}},
        {"child, hidden",
         uR"(,"isHide":true,"child":{"componentType":"TextT","componentId":9,"data":"自定义"})"_s,
         false,
         {}},
    };
    for (const auto& c : cases) {
        AppScene scene(pageOf({bannerDoc(3, c.keys)}));
        scene.app->appName = u"shop"_s;
        ASSERT_TRUE(EngineStatics::appCache);
        // The key is the MD5 of the application's name in hex, followed by the component's id. It
        // has to agree with the name "shop" and the id 3 used above, or the stored dismissal would
        // not be found and the first case would open.
        const QString key =
            QString::fromLatin1(QCryptographicHash::hash("shop", QCryptographicHash::Md5).toHex()) + u"_tipTags_3"_s;
        ASSERT_TRUE(EngineStatics::appCache->put(key, Value(u"库存不足"_s)));
        // The banner has no alias, so its handler is named after its id, as cpe3.
        auto* custom = scene.lib->define(u"__cpe3_onCustomEvents"_s);
        scene.show();
        EXPECT_EQ(scene.rect(3).height() > 0, c.open) << c.what;
        EXPECT_EQ(linkTexts(scene.host), c.links) << c.what;
        if (c.links.contains(u"去补货"_s)) {
            tapLink(scene.host, u"去补货"_s);
            EXPECT_EQ(custom->calls.size(), 1u) << c.what;
        }
    }
}

TEST_F(TipTagsViewTest, ScriptsCloseAndOpenItWithTheAnimation) {
    AppScene scene(pageOf({bannerDoc(3, uR"(,"autoShowOrHide":false)"_s)}));
    scene.show();
    scene.byId(3)->setValue(u"isHide"_s, Value(true));
    // 900 ms become 57 frames or 912 ms, just short of the second. The 208 ms pumped next bring
    // the total to 1120 ms, past the end.
    pumpFor(scene.host, 900);
    EXPECT_GT(scene.rect(3).height(), 0) << "still closing before its second is up";
    pumpFor(scene.host, 200);
    EXPECT_DOUBLE_EQ(scene.rect(3).height(), 0);
    scene.byId(3)->setValue(u"isHide"_s, Value(false));
    scene.host.pump();
    scene.host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(scene.rect(3).height(), 72);
}

TEST_F(TipTagsViewTest, TheDesignerShowsTheLinkButStoresNothing) {
    AppT* design = app_edit();
    const ComponentRef designed =
        Component::parseJson(design, base::jsonDecode(bannerDoc(3, {})), design->editCpe(), u"child"_s);
    // Stops the test here if parsing failed, since the component is dereferenced below.
    ASSERT_TRUE(designed);
    kit::OffscreenHost host({400, 300});
    host.setRoot(kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = designed->builder()}));
    host.pump();
    ASSERT_EQ(linkTexts(host), QStringList{u"不再提示"_s});
    tapLink(host, u"不再提示"_s);
    host.pumpAndSettle();
    // The tap is answered with one toast and nothing else: the link is still there after all
    // frames have run, so the banner did not close.
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), u"设计模式下忽略本次操作"_s), 1);
    EXPECT_EQ(linkTexts(host), QStringList{u"不再提示"_s});
}

TEST_F(TipTagsViewTest, TheGlyphKeepsTwelveToTheBorderAndToTheText) {
    // The banner box lies 8 inside the component and draws a border of 1.
    struct Case {
        const char* what;
        QString keys;
        // The expected distance from the component's left edge to the text. With the glyph it is 8
        // margin, 1 border, 12 gap, 24 glyph and 12 gap, 57 in all; without it 8 + 1 + 8 = 17.
        double textInset;
    } cases[] = {{"with the glyph", uR"(,"autoShowOrHide":false)"_s, 9 + 12 + 24 + 12},
                 {"without it", uR"(,"autoShowOrHide":false,"isShowTipsIcon":false)"_s, 9 + 8}};
    for (const Case& c : cases) {
        AppScene scene(pageOf({bannerDoc(3, c.keys)}));
        scene.show();
        const kit::Rect banner = scene.rect(3);
        const auto glyphs = scene.host.findElementsOfType<kit::Icon>();
        // The two insets are 57 and 17, so the limit of 20 tells the case with the glyph from the
        // one without.
        if (c.textInset > 20) {
            ASSERT_EQ(glyphs.size(), 1u) << c.what;
            const kit::Rect glyph = elementRect(glyphs[0]);
            // Both rectangles are in host coordinates, so their difference does not depend on
            // where the page places the banner.
            EXPECT_DOUBLE_EQ(glyph.left - banner.left, 9 + 12) << c.what;
            EXPECT_DOUBLE_EQ(glyph.width(), 24) << c.what;
        } else {
            EXPECT_TRUE(glyphs.empty()) << c.what;
        }
        kit::Element* tip = nullptr;
        // The tip is recognised by the text of its root span, as links are child spans and do not
        // match.
        for (kit::Element* e : scene.host.findElementsOfType<kit::RichText>())
            if (std::get<kit::TextSpan>(static_cast<const kit::RichText&>(e->widget()).props.text).text ==
                u"库存不足"_s)
                tip = e;
        ASSERT_TRUE(tip) << c.what;
        EXPECT_DOUBLE_EQ(elementRect(tip).left - banner.left, c.textInset) << c.what;
    }
}
