// The retail demo as its users go through it: each application of the stand-in's menu runs in varn-run against the
// stand-in, driven along its main path, with what the log and the layout show checked after each step.
#include "VarnRun.h"
#include "support/Fixtures.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a run printed up to one "--layout-now", and the layout then.
struct Stage {
    QStringList lines;
    QStringList layout;

    // The component of that alias holds text that contains `text`.
    bool shows(const QString& alias, const QString& text) const {
        for (const QString& l : layout)
            if (l.contains(u" alias="_s + alias + u' ') && l.contains(u"data=\""_s) &&
                l.section(u"data=\""_s, 1).contains(text))
                return true;
        return false;
    }
    // The component of that alias lies on screen and is not covered by another page.
    bool onScreen(const QString& alias) const {
        for (const QString& l : layout)
            if (l.contains(u" alias="_s + alias + u' ') && l.contains(u" rect=("_s) && !l.contains(u" covered"_s))
                return true;
        return false;
    }
    bool logged(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const QString& l) { return l.startsWith(u"log: "_s) && l.contains(text); });
    }
    bool toasted(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const QString& l) { return l.startsWith(u"toast"_s) && l.contains(text); });
    }
    QString text() const { return (lines + layout).join(u'\n'); }
};

struct Journey {
    RunOutput run;
    std::vector<Stage> stages;
    const Stage& at(std::size_t i) const {
        static const Stage none;
        return i < stages.size() ? stages[i] : none;
    }
    QString text() const { return run.lines.join(u'\n'); }
    // No red toast and no error of a view came up anywhere on the way.
    bool clean() const {
        return std::none_of(run.lines.begin(), run.lines.end(), [](const QString& l) {
            return l.startsWith(u"toast[e]"_s) || l.startsWith(u"view error"_s) || l.startsWith(u"failure"_s);
        });
    }
};

// Runs a stand-in application with a layout print before the first step and after every one.
Journey journey(const QString& appId, const QStringList& steps) {
    const QString standIn = testsupport::fixturesDir() + u"/devserver"_s;
    QStringList args{standIn + u"/TqCPEAPP/"_s + appId, u"--stand-in"_s, standIn, u"--size"_s, u"414x736"_s,
                     u"--layout-now"_s};
    for (const QString& s : steps) {
        const qsizetype eq = s.indexOf(u'=');
        args << (eq > 0 ? u"--type"_s : u"--tap"_s) << s << u"--layout-now"_s;
    }
    Journey j{varnRun(args, 120000), {}};
    Stage current;
    bool inLayout = false;
    for (const QString& line : j.run.lines) {
        if (line == u"layout:"_s) {
            if (inLayout) j.stages.push_back(std::exchange(current, {}));
            inLayout = true;
            continue;
        }
        if (inLayout && !line.startsWith(u' ')) {
            j.stages.push_back(std::exchange(current, {}));
            inLayout = false;
        }
        (inLayout ? current.layout : current.lines) << line;
    }
    if (inLayout) j.stages.push_back(current);
    return j;
}

#define EXPECT_STAGE(j, i, cond) EXPECT_TRUE(j.at(i).cond) << "after step " << i << ":\n" << j.at(i).text().toStdString()

TEST(DemoJourney, GoodsListSearchesPagesEditsAndDeletes) {
    const Journey j = journey(u"goodsList"_s, {u"find=可乐"_s, u"more"_s, u"edit:0"_s, u"goodsPrice=5"_s, u"save"_s,
                                               u"remove:0"_s, u"text:删除"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, shows(u"caption"_s, u"共 1260 件商品"_s));
    EXPECT_STAGE(j, 0, shows(u"name"_s, u"农夫山泉 550ml"_s));
    EXPECT_STAGE(j, 1, shows(u"caption"_s, u"“可乐” 共 70 件"_s));
    EXPECT_STAGE(j, 2, logged(u"商品列表 第2页"_s));
    EXPECT_STAGE(j, 3, onScreen(u"goodsName"_s));
    EXPECT_STAGE(j, 3, shows(u"goodsName"_s, u"可口可乐 330ml"_s));
    EXPECT_STAGE(j, 5, logged(u"已保存 可口可乐 330ml"_s));
    EXPECT_STAGE(j, 5, shows(u"price"_s, u"￥3.005"_s));
    EXPECT_STAGE(j, 7, logged(u"已删除 可口可乐 330ml"_s));
    EXPECT_STAGE(j, 7, shows(u"caption"_s, u"“可乐” 共 69 件"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

} // namespace
