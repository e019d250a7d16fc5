// The layout fixture applications, one per part of the family and one with every type: each page laid out at a
// phone's size, its component tree printed with every view's rectangle and compared with the lines kept beside
// the document; the page with every type is also compared as a picture.
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/PageT.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString fixturePath(const QString& name, const QString& suffix) {
    return testsupport::fixturesDir() + u"/apps/"_s + name + suffix;
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The first page of a fixture application, shown in a navigator as the application shows its pages.
struct FixturePage {
    explicit FixturePage(const QString& name) {
        registerComponentFamilies();
        app = Component::parseJson(nullptr, base::jsonDecode(readText(fixturePath(name, u".json"_s))), nullptr, {});
        if (!app) return;
        auto* appT = static_cast<AppT*>(app.get());
        content = appT->pages().at(0)->slotChild(u"child"_s);
        if (!content) return;
        host.setRoot(kit::make<kit::Theme>(
            {.data = kit::ThemeData::light(),
             .child = kit::make<kit::Navigator>({.onGenerateRoute = [c = content](const kit::RouteSettings& s) {
                 return kit::makePageRoute({.settings = s,
                                            .builder = [c](kit::BuildContext&) { return c->builder(); },
                                            .transition = kit::PageTransition::none});
             }})}));
        host.pumpAndSettle();
    }

    // One line per component: type, id, alias and the view's rectangle ("-" where nothing is shown).
    QString layoutLines() const {
        QString out;
        print(content.get(), 0, out);
        return out;
    }
    void print(Component* c, int depth, QString& out) const {
        const kit::Rect r = host.globalRect(kit::objectKey(c));
        out += QString(depth * 2, u' ') + c->componentType + u" id="_s +
               (c->componentId ? QString::number(*c->componentId) : u"null"_s) + u" alias="_s +
               c->componentAlias.value_or(u"-"_s) + u" "_s +
               (r.isEmpty() ? u"-"_s
                            : QStringLiteral("%1,%2 %3x%4").arg(r.left).arg(r.top).arg(r.width()).arg(r.height())) +
               u'\n';
        for (const auto& [key, type] : c->getKeyValueType(ComponentKeyType::widget)) {
            if (ComponentRef child = c->slotChild(key)) print(child.get(), depth + 1, out);
            if (ComponentList* list = c->slotList(key))
                for (const auto& child : *list)
                    print(child.get(), depth + 1, out);
        }
    }

    kit::OffscreenHost host{{360, 640}};
    ComponentRef app;
    ComponentRef content;
};

bool updating() {
    return qEnvironmentVariableIntValue("VARN_UPDATE_REFERENCE") == 1;
}

class LayoutFixture : public ::testing::TestWithParam<QString> {};

TEST_P(LayoutFixture, LaysOutAsItsLinesSay) {
    FixturePage page(GetParam());
    ASSERT_TRUE(page.content) << "the fixture reads";
    for (const QString& error : page.host.errors())
        ADD_FAILURE() << error.toStdString();
    const QString lines = page.layoutLines();
    const QString reference = fixturePath(GetParam(), u".layout"_s);
    if (updating()) {
        QFile f(reference);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.toUtf8());
        GTEST_SKIP() << "layout written to " << reference.toStdString();
    }
    EXPECT_EQ(lines.toStdString(), readText(reference).toStdString());
    page.host.image().save(QDir::temp().filePath(GetParam() + u".png"_s));
}

INSTANTIATE_TEST_SUITE_P(Apps, LayoutFixture,
                         ::testing::Values(u"layout-container"_s, u"layout-boxes"_s, u"layout-colored-box"_s,
                                           u"layout-flex"_s, u"layout-wrap-stack"_s, u"layout-scaffold"_s,
                                           u"layout-app-bar"_s, u"layout-material-card"_s, u"layout-all"_s,
                                           u"form-login"_s, u"layout-wrappers"_s, u"layout-admin"_s,
                                           u"interaction-buttons"_s, u"navigation"_s, u"form-inputs"_s, u"form-dates"_s,
                                           u"card-items"_s, u"admin-login"_s, u"table-grid-tree"_s, u"admin-select"_s,
                                           u"admin-goods"_s),
                         [](const auto& info) {
                             QString name = info.param;
                             return name.remove(u'-').toStdString();
                         });

double differingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    return double(differing) / double(a.width() * a.height());
}

// Fixture pages compared as pictures with the image kept beside the tests.
class LayoutScreenshot : public ::testing::TestWithParam<std::pair<QString, QString>> {};

TEST_P(LayoutScreenshot, PageMatchesItsReference) {
    const auto& [fixture, picture] = GetParam();
    FixturePage page(fixture);
    ASSERT_TRUE(page.content);
    const QImage shot = page.host.image().convertToFormat(QImage::Format_RGB32);
    const QString reference = testsupport::testsDir() + u"/component/"_s + picture + u".png"_s;
    if (updating()) {
        ASSERT_TRUE(shot.save(reference));
        GTEST_SKIP() << "reference written to " << reference.toStdString();
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference image; run once with VARN_UPDATE_REFERENCE=1";
    const double share = differingShare(shot, expected, 24);
    if (share >= 0.005) shot.save(QDir::temp().filePath(picture + u"_actual.png"_s));
    EXPECT_LT(share, 0.005) << "the page differs from its reference; this run's image is in the temp folder";
}

// The page with every layout type; the wrappers' page with its grids and transformed boxes; the login form; the
// buttons, tiles, menu face and dialog panel of the interaction components; the form with toggles, selects, rows
// and groups.
INSTANTIATE_TEST_SUITE_P(Pages, LayoutScreenshot,
                         ::testing::Values(std::pair{u"layout-all"_s, u"layout_page"_s},
                                           std::pair{u"layout-wrappers"_s, u"wrapper_page"_s},
                                           std::pair{u"form-login"_s, u"form_page"_s},
                                           std::pair{u"interaction-buttons"_s, u"interaction_page"_s},
                                           std::pair{u"form-inputs"_s, u"input_page"_s}),
                         [](const auto& info) { return info.param.second.toStdString(); });

} // namespace
