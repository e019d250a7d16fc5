// The retail demo as its users go through it: each application of the stand-in's menu runs in varn-run against the
// stand-in, driven along its main path, with what the log and the layout show checked after each step.
#include "VarnRun.h"
#include "base/Clock.h"
#include "support/Fixtures.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRectF>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a run printed up to one "--layout-now", and the layout then.
struct Stage {
    QStringList lines;
    QStringList layout;

    // A line of the component of that alias, or of its copy in a row of a repeating list ("ALIAS_ID").
    static bool isOf(const QString& line, const QString& alias) {
        return line.contains(u" alias="_s + alias + u' ') || line.contains(u" alias="_s + alias + u'_');
    }
    // The component (or a row's copy of it) shows text that contains `text`.
    bool shows(const QString& alias, const QString& text) const {
        return std::any_of(layout.begin(), layout.end(), [&](const QString& l) {
            return isOf(l, alias) && l.contains(u" rect=("_s) && l.section(u"data=\""_s, 1).contains(text);
        });
    }
    // The component lies on screen and is not covered by another page.
    bool onScreen(const QString& alias) const {
        return std::any_of(layout.begin(), layout.end(), [&](const QString& l) {
            return isOf(l, alias) && l.contains(u" rect=("_s) && !l.contains(u" covered"_s);
        });
    }
    bool logged(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const QString& l) { return l.startsWith(u"log: "_s) && l.contains(text); });
    }
    bool toasted(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const QString& l) { return l.startsWith(u"toast"_s) && l.contains(text); });
    }
    // The rectangle of the component of that alias, as the layout gives it.
    QRect rectOf(const QString& alias) const {
        static const QRegularExpression rect(uR"( rect=\((-?[\d.]+), (-?[\d.]+), ([\d.]+)x([\d.]+)\))"_s);
        for (const QString& l : layout)
            if (isOf(l, alias))
                if (const auto m = rect.match(l); m.hasMatch())
                    return QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                  m.captured(4).toDouble())
                        .toRect();
        return {};
    }
    // The line of the component of that alias in row `row` of a repeating list on screen; empty when none.
    QString inRow(int row, const QString& alias) const {
        const QString head = u"row "_s + QString::number(row) + u':';
        for (qsizetype i = 0; i < layout.size(); ++i) {
            if (layout[i].trimmed() != head) continue;
            const qsizetype indent = layout[i].indexOf(u'r');
            for (qsizetype j = i + 1; j < layout.size() && layout[j].indexOf(QRegularExpression(u"\\S"_s)) > indent;
                 ++j)
                if (isOf(layout[j], alias)) return layout[j];
        }
        return {};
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
    // No red toast (but the one expected) and no error of a view came up anywhere on the way.
    bool clean(const QString& expectedRedToast = {}) const {
        return std::none_of(run.lines.begin(), run.lines.end(), [&](const QString& l) {
            if (!expectedRedToast.isEmpty() && l == u"toast[e]: "_s + expectedRedToast) return false;
            return l.startsWith(u"toast[e]"_s) || l.startsWith(u"view error"_s) || l.startsWith(u"failure"_s);
        });
    }
};

// Runs a stand-in application with a layout print before the first step and after every one; `more` goes to
// varn-run first (a window size of its own, --stand-in-down, --png). A step "N*ALIAS" taps ALIAS N times in quick
// succession, "ALIAS=TEXT" types.
Journey journeyIn(const QString& standIn, const QString& appId, const QStringList& steps,
                  const QStringList& more = {}) {
    QStringList args{standIn + u"/TqCPEAPP/"_s + appId, u"--stand-in"_s, standIn};
    if (!more.contains(u"--size"_s)) args << u"--size"_s << u"414x736"_s;
    args << more << u"--layout-now"_s;
    static const QRegularExpression quick(uR"(^(\d+)\*(.+)$)"_s);
    for (const QString& s : steps) {
        const qsizetype eq = s.indexOf(u'=');
        if (const auto m = quick.match(s); m.hasMatch() && eq < 0)
            args << u"--taps"_s << m.captured(1) << m.captured(2);
        else
            args << (eq > 0 ? u"--type"_s : u"--tap"_s) << s;
        args << u"--layout-now"_s;
    }
    Journey j{varnRun(args), {}};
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

// Where the focus went with the stage's key, as its "key:" line gives it; empty when it went nowhere on screen.
QRect focusOf(const Stage& stage) {
    static const QRegularExpression rect(uR"(^key: .*, focus \((-?[\d.]+), (-?[\d.]+), ([\d.]+)x([\d.]+)\)$)"_s);
    for (const QString& l : stage.lines)
        if (const auto m = rect.match(l); m.hasMatch())
            return QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble())
                .toRect();
    return {};
}

Journey journey(const QString& appId, const QStringList& steps, const QStringList& more = {}) {
    return journeyIn(testsupport::fixturesDir() + u"/devserver"_s, appId, steps, more);
}

// Changes `field` of row `index` of a demo table in a copy of the stand-in's folder (of a generated table: the
// value at `index` of that field's cycle).
bool changeRow(const QString& standIn, const QString& table, qsizetype index, const QString& field,
               const std::function<QString(const QString&)>& change) {
    QFile file(standIn + u"/api/demo/"_s + table + u".json"_s);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject rows = fixture[u"table"_s].toObject();
    if (rows.contains(u"generate"_s)) {
        QJsonObject generate = rows[u"generate"_s].toObject();
        QJsonObject cycle = generate[u"cycle"_s].toObject();
        QJsonArray values = cycle[field].toArray();
        values[index] = change(values[index].toString());
        cycle[field] = values;
        generate[u"cycle"_s] = cycle;
        rows[u"generate"_s] = generate;
    } else {
        QJsonArray list = rows[u"rows"_s].toArray();
        QJsonObject row = list[index].toObject();
        row[field] = change(row[field].toString());
        list[index] = row;
        rows[u"rows"_s] = list;
    }
    fixture[u"table"_s] = rows;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(fixture).toJson()) > 0;
}

// Changes the cases of a demo table's fixture in a copy of the stand-in's folder: `change` gets each case.
bool changeCases(const QString& standIn, const QString& table, const std::function<void(QJsonArray&)>& change) {
    QFile file(standIn + u"/api/demo/"_s + table + u".json"_s);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray cases = fixture[u"cases"_s].toArray();
    change(cases);
    fixture[u"cases"_s] = cases;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(fixture).toJson()) > 0;
}

// The saves (POST) of a demo table answer `ms` late.
bool slowSaves(const QString& standIn, const QString& table, int ms) {
    return changeCases(standIn, table, [ms](QJsonArray& cases) {
        for (qsizetype i = 0; i < cases.size(); ++i) {
            QJsonObject c = cases[i].toObject();
            if (c[u"method"_s].toString() == u"POST"_s) c[u"delayMs"_s] = ms;
            cases[i] = c;
        }
    });
}

// A copy of the stand-in's folder, for a test that changes its data.
bool copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

#define EXPECT_STAGE(j, i, cond)                                                                                       \
    EXPECT_TRUE(j.at(i).cond) << "after step " << i << ":\n" << j.at(i).text().toStdString()

TEST(DemoJourney, GoodsListSearchesPagesEditsAndDeletes) {
    const Journey j =
        journey(u"goodsList"_s, {u"find=可乐"_s, u"more"_s, u"edit:0"_s, u"goodsName= 特惠"_s, u"save"_s, u"remove:0"_s,
                                 u"text:删除"_s, u"add"_s, u"goodsName=矿泉水"_s, u"goodsPrice=2.00"_s, u"save"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, shows(u"caption"_s, u"共 1260 件商品"_s));
    EXPECT_STAGE(j, 0, shows(u"name"_s, u"农夫山泉 550ml"_s));
    EXPECT_STAGE(j, 1, shows(u"caption"_s, u"“可乐” 共 70 件"_s));
    EXPECT_STAGE(j, 1, shows(u"name"_s, u"可口可乐 330ml"_s));
    EXPECT_STAGE(j, 2, logged(u"商品列表 第2页"_s));
    EXPECT_STAGE(j, 3, onScreen(u"goodsName"_s));
    EXPECT_STAGE(j, 3, shows(u"goodsName"_s, u"可口可乐 330ml"_s));
    EXPECT_STAGE(j, 5, logged(u"已保存 可口可乐 330ml 特惠"_s));
    EXPECT_STAGE(j, 5, shows(u"name"_s, u"可口可乐 330ml 特惠"_s));
    EXPECT_STAGE(j, 5, onScreen(u"caption"_s));
    EXPECT_STAGE(j, 7, logged(u"已删除 可口可乐 330ml 特惠"_s));
    EXPECT_STAGE(j, 7, shows(u"caption"_s, u"“可乐” 共 69 件"_s));
    EXPECT_STAGE(j, 11, logged(u"已保存 矿泉水"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// The list follows the search box however its text changes: typing, the clear icon and the check icon.
TEST(DemoJourney, GoodsListFollowsTheSearchBox) {
    const Journey j = journey(u"goodsList"_s, {u"find=可乐"_s, u"icon:clear"_s, u"find=雪饼"_s, u"icon:check"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, shows(u"caption"_s, u"“可乐” 共 70 件"_s));
    EXPECT_STAGE(j, 2, shows(u"caption"_s, u"共 1260 件商品"_s));
    EXPECT_STAGE(j, 2, shows(u"name"_s, u"农夫山泉 550ml"_s));
    EXPECT_STAGE(j, 2, shows(u"find"_s, u"可乐"_s) == false);
    EXPECT_STAGE(j, 3, shows(u"caption"_s, u"“雪饼” 共 70 件"_s));
    EXPECT_STAGE(j, 3, shows(u"name"_s, u"农夫山泉"_s) == false);
    EXPECT_STAGE(j, 4, logged(u"商品列表 第1页 共70件"_s));
    EXPECT_STAGE(j, 4, shows(u"caption"_s, u"“雪饼” 共 70 件"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// The editor keeps a price that is no amount (or none) and a name of blanks out of the store, says why and stays
// open with what was typed; an empty stock counts as none.
TEST(DemoJourney, GoodsEditorRefusesWhatIsNoGoods) {
    const struct {
        const char* name;
        const char* price;
        const char* stock;
        const char* refusal; // or none: saved
    } forms[] = {
        {"矿泉水", "三块五", "", "售价须为数字，最多两位小数"},
        {"矿泉水", "", "20", "售价须为数字，最多两位小数"},
        {"矿泉水", "3.505", "20", "售价须为数字，最多两位小数"},
        {"矿泉水", "3.5元", "20", "售价须为数字，最多两位小数"},
        {"   ", "3.50", "20", "请输入商品名称"},
        {" 矿泉水 ", "3.5", "", nullptr},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(std::string(f.name) + "|" + f.price + "|" + f.stock);
        QStringList steps{u"add"_s, u"goodsName="_s + QString::fromUtf8(f.name)};
        if (*f.price) steps << u"goodsPrice="_s + QString::fromUtf8(f.price);
        if (*f.stock) steps << u"goodsStock="_s + QString::fromUtf8(f.stock);
        steps << u"save"_s;
        const Journey j = journey(u"goodsList"_s, steps);
        ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
        const std::size_t saved = steps.size();
        if (f.refusal) {
            EXPECT_STAGE(j, saved, lines.contains(u"toast[e]: "_s + QString::fromUtf8(f.refusal)));
            EXPECT_STAGE(j, saved, logged(u"已保存"_s) == false);
            EXPECT_STAGE(j, saved, onScreen(u"goodsName"_s));
            if (*f.price) EXPECT_STAGE(j, saved, shows(u"goodsPrice"_s, QString::fromUtf8(f.price)));
            EXPECT_TRUE(j.clean(QString::fromUtf8(f.refusal))) << j.text().toStdString();
        } else {
            EXPECT_STAGE(j, saved, logged(u"已保存 矿泉水 ￥3.50"_s));
            EXPECT_STAGE(j, saved, shows(u"caption"_s, u"共 1261 件商品"_s));
            EXPECT_TRUE(j.clean()) << j.text().toStdString();
        }
    }
}

// "下一页" on the last page says so and asks for nothing beyond it.
TEST(DemoJourney, GoodsListSaysWhenTheLastPageIsShown) {
    const Journey j = journey(u"goodsList"_s, {u"find=雪饼"_s, u"more"_s, u"more"_s, u"more"_s, u"more"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, shows(u"caption"_s, u"“雪饼” 共 70 件"_s));
    EXPECT_STAGE(j, 4, logged(u"商品列表 第4页"_s));
    EXPECT_STAGE(j, 4, toasted(u"已经是最后一页了"_s) == false);
    EXPECT_STAGE(j, 5, toasted(u"已经是最后一页了"_s));
    EXPECT_STAGE(j, 5, logged(u"第5页"_s) == false);
    EXPECT_STAGE(j, 5, shows(u"caption"_s, u"“雪饼” 共 70 件"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// 下一页 and 上一页 show the page asked for from its top, alone and with its number.
TEST(DemoJourney, GoodsListShowsThePageAskedFor) {
    const Journey j = journey(u"goodsList"_s, {u"more"_s, u"more"_s, u"less"_s, u"less"_s, u"less"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    const struct {
        std::size_t stage;
        const char* pageNo;
        const char* first; // the name in the list's first row
    } pages[] = {{0, "第 1/63 页", "农夫山泉 550ml"},
                 {1, "第 2/63 页", "康师傅冰红茶"},
                 {2, "第 3/63 页", "奥利奥夹心饼干"},
                 {3, "第 2/63 页", "康师傅冰红茶"},
                 {4, "第 1/63 页", "农夫山泉 550ml"}};
    const int top = j.at(0).rectOf(u"list"_s).top();
    for (const auto& p : pages) {
        SCOPED_TRACE(p.stage);
        EXPECT_STAGE(j, p.stage, shows(u"pageNo"_s, QString::fromUtf8(p.pageNo)));
        const QString first = j.at(p.stage).inRow(0, u"name"_s);
        EXPECT_TRUE(first.endsWith(u"data=\""_s + QString::fromUtf8(p.first) + u'"')) << first.toStdString();
        // The first row shows at the top of the list, and no row of another page is there.
        EXPECT_LT(j.at(p.stage).rectOf(u"name_"_s + first.section(u"alias=name_"_s, 1).section(u' ', 0, 0)).top(),
                  top + 76)
            << j.at(p.stage).text().toStdString();
        EXPECT_TRUE(j.at(p.stage).inRow(20, u"name"_s).isEmpty()) << j.at(p.stage).text().toStdString();
    }
    EXPECT_STAGE(j, 2, logged(u"商品列表 第3页 共1260件"_s));
    EXPECT_STAGE(j, 5, toasted(u"已经是第一页了"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// Blanks typed around the words do not narrow the search. The box hands on its text at most every 600 ms: the
// first blank's search may still run when the words come, so the run waits past that gap for the last search.
TEST(DemoJourney, GoodsListSearchesTheWordsTyped) {
    const Journey j = journey(u"goodsList"_s, {u"find= 可乐 "_s}, {u"--wait"_s, u"1500"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, logged(u"商品列表 第1页 共70件"_s));
    EXPECT_STAGE(j, 1, shows(u"caption"_s, u"“可乐” 共 70 件"_s));
    EXPECT_STAGE(j, 1, shows(u"name"_s, u"可口可乐 330ml"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

TEST(DemoJourney, GoodsCategoryShowsACategorysGoods) {
    const Journey j = journey(u"goodsCategory"_s, {u"text:饮料"_s, u"text:日化"_s, u"text:食品饮料"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, logged(u"分类 10 个"_s));
    EXPECT_STAGE(j, 0, shows(u"heading"_s, u"请选择左侧分类"_s));
    // A category's goods are those of its id: none of the other categories of its section come with them.
    EXPECT_STAGE(j, 1, shows(u"heading"_s, u"饮料 · 210 件商品"_s));
    EXPECT_STAGE(j, 1, shows(u"goodsName"_s, u"农夫山泉 550ml"_s));
    EXPECT_STAGE(j, 1, shows(u"goodsName"_s, u"康师傅冰红茶"_s));
    for (const QString& other : {u"乐事薯片"_s, u"奥利奥"_s, u"金龙鱼"_s, u"五常大米"_s})
        EXPECT_STAGE(j, 1, shows(u"goodsName"_s, other) == false);
    EXPECT_STAGE(j, 2, shows(u"heading"_s, u"日化 · 210 件商品"_s));
    EXPECT_STAGE(j, 2, shows(u"goodsName"_s, u"舒肤佳香皂"_s));
    EXPECT_STAGE(j, 2, shows(u"goodsName"_s, u"农夫山泉"_s) == false);
    // A section holds the goods of its categories.
    EXPECT_STAGE(j, 3, shows(u"heading"_s, u"食品饮料 · 630 件商品"_s));
    EXPECT_STAGE(j, 3, shows(u"goodsName"_s, u"乐事薯片 原味"_s));
    EXPECT_STAGE(j, 3, shows(u"goodsName"_s, u"舒肤佳香皂"_s) == false);
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// Each area's goods are a list inside the area's row; a count posted from an inner row changes that row's goods.
TEST(DemoJourney, StockTakeCountsGoodsInsideTheirAreas) {
    const Journey j = journey(u"stockTake"_s, {u"plus:0:0"_s, u"minus:1:1"_s, u"minus:1:1"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, shows(u"totals"_s, u"账面 595 件 · 实盘 589 件 · 差异 -6 件"_s));
    EXPECT_STAGE(j, 0, shows(u"areaName"_s, u"货架 B 区（3 种）"_s));
    EXPECT_STAGE(j, 1, logged(u"盘点 农夫山泉 550ml 实盘 119"_s));
    EXPECT_STAGE(j, 1, shows(u"stockCount"_s, u"账面 120 · 实盘 119"_s));
    EXPECT_STAGE(j, 2, logged(u"盘点 奥利奥夹心饼干 实盘 9"_s));
    EXPECT_STAGE(j, 3, shows(u"stockCount"_s, u"账面 12 · 实盘 8"_s));
    EXPECT_STAGE(j, 3, shows(u"totals"_s, u"实盘 588 件 · 差异 -7 件"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// A count goes down to none and no further: the button then says why it does nothing.
TEST(DemoJourney, StockTakeStopsACountAtNone) {
    const Journey j = journey(u"stockTake"_s, QStringList(9, u"minus:2:0"_s));
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 8, logged(u"盘点 金龙鱼调和油 5L 实盘 0"_s));
    EXPECT_STAGE(j, 8, toasted(u"实盘已是 0"_s) == false);
    EXPECT_STAGE(j, 9, toasted(u"金龙鱼调和油 5L 实盘已是 0"_s));
    EXPECT_STAGE(j, 9, shows(u"stockCount"_s, u"账面 8 · 实盘 0"_s));
    EXPECT_FALSE(j.text().contains(u"实盘 -1"_s)) << j.text().toStdString();
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// Taps made faster than the stand-in answers (each save takes it 200 ms) all count: 30 taps within a second on
// ＋1 and on －1 move what the stand-in holds by 30 each (read back from it by choosing another day), and as many
// taps on a checkout tile or on 完成一项待办 count as many.
TEST(DemoJourney, QuickTapsAllCount) {
    QTemporaryDir dir;
    const QString standIn = dir.filePath(u"devserver"_s);
    ASSERT_TRUE(copyFolder(testsupport::fixturesDir() + u"/devserver"_s, standIn));
    ASSERT_TRUE(slowSaves(standIn, u"stock"_s, 200));
    ASSERT_TRUE(slowSaves(standIn, u"todos"_s, 200));

    const Journey stock =
        journeyIn(standIn, u"stockTake"_s,
                  {u"30*plus:0:0"_s, u"30*minus:0:1"_s, u"text:2026-12-16"_s, u"text:15"_s, u"text:确定"_s});
    ASSERT_EQ(stock.run.exitCode, 0) << stock.text().toStdString();
    EXPECT_STAGE(stock, 0, shows(u"stockCount"_s, u"账面 120 · 实盘 118"_s));
    EXPECT_STAGE(stock, 0, shows(u"stockCount"_s, u"账面 86 · 实盘 86"_s));
    EXPECT_STAGE(stock, 1, shows(u"stockCount"_s, u"账面 120 · 实盘 148"_s));
    EXPECT_STAGE(stock, 2, shows(u"stockCount"_s, u"账面 86 · 实盘 56"_s));
    // What the stand-in holds, read afresh.
    EXPECT_STAGE(stock, 5, logged(u"2026-12-15 实盘589 账面595"_s));
    EXPECT_STAGE(stock, 5, shows(u"stockCount"_s, u"账面 120 · 实盘 148"_s));
    EXPECT_STAGE(stock, 5, shows(u"stockCount"_s, u"账面 86 · 实盘 56"_s));
    EXPECT_STAGE(stock, 5, shows(u"totals"_s, u"账面 595 件 · 实盘 589 件 · 差异 -6 件"_s));
    EXPECT_TRUE(stock.clean()) << stock.text().toStdString();

    const Journey cart = journeyIn(standIn, u"checkout"_s, {u"30*tile:0"_s, u"3*tile:1"_s});
    ASSERT_EQ(cart.run.exitCode, 0) << cart.text().toStdString();
    EXPECT_STAGE(cart, 1, shows(u"tileQty"_s, u"× 30"_s));
    EXPECT_STAGE(cart, 2, shows(u"cartText"_s, u"共 33 件"_s));
    EXPECT_TRUE(cart.clean()) << cart.text().toStdString();

    const Journey todos = journeyIn(standIn, u"workbench"_s, {u"3*finish"_s, u"finish"_s});
    ASSERT_EQ(todos.run.exitCode, 0) << todos.text().toStdString();
    EXPECT_STAGE(todos, 0, shows(u"doneText"_s, u"1/4"_s));
    EXPECT_STAGE(todos, 1, shows(u"doneText"_s, u"4/4"_s));
    for (const QString& todo : {u"处理 2 笔退款"_s, u"补货：五常大米"_s, u"更新促销价签"_s})
        EXPECT_STAGE(todos, 1, logged(u"完成待办 "_s + todo));
    EXPECT_STAGE(todos, 2, toasted(u"已全部完成"_s));
    EXPECT_TRUE(todos.clean()) << todos.text().toStdString();
}

// A count whose save the stand-in refuses goes back to the figure the stand-in holds, read back from it, and the
// page says so.
TEST(DemoJourney, StockTakePutsBackACountThatWasNotSaved) {
    QTemporaryDir dir;
    const QString standIn = dir.filePath(u"devserver"_s);
    ASSERT_TRUE(copyFolder(testsupport::fixturesDir() + u"/devserver"_s, standIn));
    ASSERT_TRUE(changeCases(standIn, u"stock"_s, [](QJsonArray& cases) {
        cases.prepend(QJsonObject{
            {u"method"_s, u"POST"_s},
            {u"when"_s, QJsonObject{{u"id"_s, 3}}},
            {u"answer"_s, QJsonObject{{u"code"_s, 500}, {u"message"_s, u"盘点服务暂不可用"_s}, {u"data"_s, {}}}}});
    }));
    const Journey j = journeyIn(standIn, u"stockTake"_s, {u"3*plus:0:2"_s, u"plus:0:0"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, toasted(u"康师傅冰红茶 的盘点未能保存，实盘以服务器所存为准：44"_s));
    EXPECT_STAGE(j, 1, shows(u"stockCount"_s, u"账面 45 · 实盘 44"_s));
    EXPECT_STAGE(j, 1, shows(u"totals"_s, u"实盘 589 件"_s));
    EXPECT_STAGE(j, 1, logged(u"盘点 康师傅冰红茶"_s) == false);
    // The other goods still save.
    EXPECT_STAGE(j, 2, logged(u"盘点 农夫山泉 550ml 实盘 119"_s));
    EXPECT_STAGE(j, 2, shows(u"stockCount"_s, u"账面 45 · 实盘 44"_s));
    EXPECT_FALSE(j.text().contains(u"view error"_s)) << j.text().toStdString();
}

// A save that fails after the stand-in has carried it out (as one that a stalled stand-in reads late, after the
// client gave up waiting): the page shows the figure the stand-in holds, not the one before the taps, and says that
// it stands; what the page shows is what a fresh read gives.
TEST(DemoJourney, StockTakeShowsTheStoredCountAfterASaveThatFailedButLanded) {
    QTemporaryDir dir;
    const QString standIn = dir.filePath(u"devserver"_s);
    ASSERT_TRUE(copyFolder(testsupport::fixturesDir() + u"/devserver"_s, standIn));
    ASSERT_TRUE(changeCases(standIn, u"stock"_s, [](QJsonArray& cases) {
        cases.prepend(QJsonObject{{u"method"_s, u"POST"_s},
                                  {u"when"_s, QJsonObject{{u"id"_s, 1}, {u"counted"_s, 119}}},
                                  {u"table"_s, u"save"_s},
                                  {u"ignore"_s, QJsonArray{u"access_token"_s, u"token"_s, u"date"_s}},
                                  {u"status"_s, 504}});
    }));
    const Journey j =
        journeyIn(standIn, u"stockTake"_s, {u"plus:0:0"_s, u"text:2026-12-16"_s, u"text:15"_s, u"text:确定"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, toasted(u"农夫山泉 550ml 的盘点未能保存，实盘以服务器所存为准：119"_s));
    EXPECT_STAGE(j, 1, shows(u"stockCount"_s, u"账面 120 · 实盘 119"_s));
    EXPECT_STAGE(j, 1, shows(u"totals"_s, u"实盘 590 件"_s));
    EXPECT_STAGE(j, 4, logged(u"2026-12-15 实盘590 账面595"_s));
    EXPECT_STAGE(j, 4, shows(u"stockCount"_s, u"账面 120 · 实盘 119"_s));
}

TEST(DemoJourney, SalesReportQueriesExportsAndCharts) {
    const Journey j = journey(
        u"salesReport"_s, {u"query"_s, u"export"_s, u"text:取消导出"_s, u"export"_s, u"text:继续导出"_s, u"charts"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, logged(u"报表 第1页"_s));
    EXPECT_STAGE(j, 0, onScreen(u"report"_s));
    EXPECT_STAGE(j, 1, logged(u"报表已查询"_s));
    EXPECT_STAGE(j, 3, onScreen(u"search"_s));
    // The export hands its download address to the browser; a run opens none, so it says so.
    const QString noBrowser = u"当前环境无法通过浏览器下载表格，请重试"_s;
    EXPECT_STAGE(j, 3, toasted(noBrowser) == false);
    EXPECT_STAGE(j, 5, toasted(noBrowser));
    EXPECT_STAGE(j, 6, logged(u"图表 3 家门店"_s));
    EXPECT_STAGE(j, 6, logged(u"全年分时 8760 个时段"_s));
    EXPECT_STAGE(j, 6, onScreen(u"bars"_s));
    EXPECT_TRUE(j.clean(noBrowser)) << j.text().toStdString();
}

// The report holds the days of the search panel's range: the first shop's 16 days at first, none for today (the
// run's clock, long before the figures), as soon as the range changes and when queried again.
TEST(DemoJourney, SalesReportKeepsToItsDateRange) {
    const Journey j = journey(u"salesReport"_s, {u"text:今天"_s, u"query"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, logged(u"报表 共16条"_s));
    EXPECT_STAGE(j, 1, logged(u"报表 共0条"_s));
    EXPECT_STAGE(j, 2, logged(u"报表 共0条"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// The report fills a wide window: its columns reach the right end of the table (the last one's figures lie in its
// last fifth), where a narrow one scrolls them.
TEST(DemoJourney, SalesReportUsesTheWidth) {
    QTemporaryDir dir;
    const QString shot = dir.filePath(u"report.png"_s);
    const Journey j = journey(u"salesReport"_s, {}, {u"--size"_s, u"1280x800"_s, u"--png"_s, shot});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    const QRect table = j.at(0).rectOf(u"report"_s);
    ASSERT_GT(table.width(), 1200) << j.at(0).text().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // Dark text pixels in the right fifth of the table, below its header.
    int ink = 0;
    for (int y = table.top() + 70; y < table.bottom() - 40; ++y)
        for (int x = table.left() + table.width() * 4 / 5; x < table.right() - 16; ++x)
            if (qGray(image.pixel(x, y)) < 100) ++ink;
    EXPECT_GT(ink, 200);
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

TEST(DemoJourney, MemberCardValidatesSubmitsAndShowsTheRefusal) {
    const Journey j =
        journey(u"memberCard"_s, {u"submit"_s, u"memberName=赵敏"_s, u"phone=13900002222"_s, u"submit"_s,
                                  u"memberName=钱进"_s, u"phone=13800000000"_s, u"submit"_s, u"text:知道了"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, shows(u"count"_s, u"已开卡 2 张"_s));
    EXPECT_STAGE(j, 1, toasted(u"请填写会员姓名"_s));
    EXPECT_STAGE(j, 4, logged(u"已开卡 赵敏 13900002222"_s));
    EXPECT_STAGE(j, 4, shows(u"count"_s, u"已开卡 3 张"_s));
    // The stand-in refuses a phone that has a card with a prompt that waits for its button.
    EXPECT_STAGE(j, 8, logged(u"开卡未成功"_s));
    EXPECT_STAGE(j, 8, shows(u"count"_s, u"已开卡 3 张"_s));
    EXPECT_TRUE(j.at(1).lines.contains(u"toast[e]: 请填写会员姓名"_s)) << j.at(1).text().toStdString();
    EXPECT_TRUE(j.clean(u"请填写会员姓名"_s)) << j.text().toStdString();
}

// Any phone that already has a card is refused, those of the stand-in's own cards and one just given a card alike;
// the refused form keeps what was typed.
TEST(DemoJourney, MemberCardRefusesEveryPhoneThatHasACard) {
    const Journey known =
        journey(u"memberCard"_s, {u"memberName=钱进"_s, u"phone=13900001111"_s, u"submit"_s, u"text:知道了"_s});
    ASSERT_EQ(known.run.exitCode, 0) << known.text().toStdString();
    EXPECT_STAGE(known, 3, logged(u"已开卡 钱进"_s) == false);
    EXPECT_STAGE(known, 4, logged(u"开卡未成功"_s));
    EXPECT_STAGE(known, 4, shows(u"count"_s, u"已开卡 2 张"_s));
    EXPECT_STAGE(known, 4, shows(u"memberName"_s, u"钱进"_s));
    EXPECT_STAGE(known, 4, shows(u"phone"_s, u"13900001111"_s));
    EXPECT_TRUE(known.clean()) << known.text().toStdString();
    const Journey fresh =
        journey(u"memberCard"_s, {u"memberName=赵敏"_s, u"phone=13900002222"_s, u"submit"_s, u"memberName=孙丽"_s,
                                  u"phone=13900002222"_s, u"submit"_s, u"text:知道了"_s});
    ASSERT_EQ(fresh.run.exitCode, 0) << fresh.text().toStdString();
    EXPECT_STAGE(fresh, 3, logged(u"已开卡 赵敏 13900002222"_s));
    EXPECT_STAGE(fresh, 3, shows(u"count"_s, u"已开卡 3 张"_s));
    EXPECT_STAGE(fresh, 6, logged(u"已开卡 孙丽"_s) == false);
    EXPECT_STAGE(fresh, 7, logged(u"开卡未成功"_s));
    EXPECT_STAGE(fresh, 7, shows(u"count"_s, u"已开卡 3 张"_s));
    EXPECT_STAGE(fresh, 7, shows(u"memberName"_s, u"孙丽"_s));
    EXPECT_TRUE(fresh.clean()) << fresh.text().toStdString();
}

TEST(DemoJourney, BusinessOverviewShowsTheDaysFigures) {
    const Journey j = journey(u"businessOverview"_s, {u"refresh"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, logged(u"经营概况 已刷新"_s));
    EXPECT_STAGE(j, 0, shows(u"goalText"_s, u"68%"_s));
    EXPECT_STAGE(j, 0, shows(u"notice"_s, u"西湖店营业额位列第一"_s));
    EXPECT_STAGE(j, 0, onScreen(u"card3"_s));
    EXPECT_STAGE(j, 1, logged(u"经营概况 已刷新"_s));
    EXPECT_STAGE(j, 0, toasted(u"已刷新"_s) == false);
    EXPECT_STAGE(j, 1, toasted(u"已刷新"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// The greeting, the ring and the refund card count the same to-dos after every tick; a quick entry opens its
// application.
TEST(DemoJourney, WorkbenchTicksOffATodo) {
    const Journey j = journey(u"workbench"_s, {u"finish"_s, u"finish"_s, u"q1"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, shows(u"doneText"_s, u"1/4"_s));
    EXPECT_STAGE(j, 0, shows(u"welcome"_s, u"今天还有 3 项待办需要处理"_s));
    EXPECT_STAGE(j, 0, logged(u"工作台 待办3项 待审核退款2笔"_s));
    EXPECT_STAGE(j, 1, logged(u"完成待办 处理 2 笔退款"_s));
    EXPECT_STAGE(j, 1, shows(u"doneText"_s, u"2/4"_s));
    EXPECT_STAGE(j, 1, shows(u"welcome"_s, u"今天还有 2 项待办需要处理"_s));
    EXPECT_STAGE(j, 1, logged(u"工作台 待办2项 待审核退款0笔"_s));
    EXPECT_STAGE(j, 2, logged(u"完成待办 补货：五常大米"_s));
    EXPECT_STAGE(j, 2, shows(u"doneText"_s, u"3/4"_s));
    EXPECT_STAGE(j, 2, shows(u"welcome"_s, u"今天还有 1 项待办需要处理"_s));
    // A quick entry opens the application it names over the workbench.
    EXPECT_STAGE(j, 3, logged(u"快捷入口 盘点"_s));
    EXPECT_STAGE(j, 3, logged(u"盘点 2026-12-16 实盘589 账面595"_s));
    EXPECT_STAGE(j, 3, layout.value(0).contains(u"AppT id=1 rect=(0, 0, 414x736) covered"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

TEST(DemoJourney, CouponsHandOutUntilGone) {
    const Journey j = journey(u"coupons"_s, {u"claim:2"_s, u"text:已领完"_s, u"nav"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, logged(u"优惠券 可领3 已领完2"_s));
    EXPECT_STAGE(j, 0, shows(u"couponRule"_s, u"首单可用 · 长期有效 · 剩余 1 张"_s));
    // The last one of a coupon moves it to the other tab.
    EXPECT_STAGE(j, 1, logged(u"已发放 新客 5 元券"_s));
    EXPECT_STAGE(j, 1, logged(u"优惠券 可领2 已领完3"_s));
    EXPECT_STAGE(j, 2, shows(u"goneName"_s, u"新客 5 元券"_s));
    EXPECT_STAGE(j, 3, shows(u"section"_s, u"核销记录"_s));
    // The bottom bar's tab shows its own pane: the redemptions in place of the coupons.
    EXPECT_STAGE(j, 3, shows(u"useName"_s, u"饮料 8 折券"_s));
    EXPECT_STAGE(j, 3, onScreen(u"couponName"_s) == false);
    EXPECT_STAGE(j, 3, onScreen(u"banner"_s) == false);
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

TEST(DemoJourney, CouponsShowTheirFiguresOnTheirTab) {
    const Journey j = journey(u"coupons"_s, {u"text:数据"_s, u"text:核销"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, shows(u"handedOut"_s, u"已发放 188 张"_s));
    EXPECT_STAGE(j, 1, shows(u"usedUp"_s, u"已核销 5 张"_s));
    EXPECT_STAGE(j, 1, onScreen(u"useName"_s) == false);
    EXPECT_STAGE(j, 2, shows(u"section"_s, u"核销记录"_s));
    EXPECT_STAGE(j, 2, onScreen(u"useName"_s));
    EXPECT_STAGE(j, 2, onScreen(u"handedOut"_s) == false);
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

TEST(DemoJourney, ShiftRecordsListTheShiftsOfTheRange) {
    const Journey j = journey(u"shiftRecords"_s, {u"query"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, shows(u"summary"_s, u"2026-12-10 至 2026-12-16 共 14 班"_s));
    EXPECT_STAGE(j, 0, onScreen(u"grid"_s));
    EXPECT_STAGE(j, 1, logged(u"交接班 14 条"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// Tab goes through the range, its quick choices and then its start and end fields, before the button beside it: the
// sixth Tab lands on 查询, and Enter asks for the shifts again.
// After the query has reloaded the page the focus is still on 查询: the next Tab goes on to the grid's first row.
TEST(DemoJourney, ShiftRecordsTabsThroughTheWholeRangeBeforeTheQuery) {
    QStringList steps;
    for (int i = 0; i < 6; ++i)
        steps << u"key:Tab"_s;
    const Journey j = journey(u"shiftRecords"_s, steps << u"key:Return"_s << u"key:Tab"_s);
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, logged(u"交接班 14 条"_s));
    EXPECT_STAGE(j, 7, logged(u"交接班 14 条"_s));
    const QRect query = j.at(6).rectOf(u"query"_s);
    EXPECT_TRUE(query.contains(focusOf(j.at(6)))) << j.at(6).text().toStdString();
    // Right under the grid's header: no other row lies above it.
    const QRect grid = j.at(8).rectOf(u"grid"_s), row = focusOf(j.at(8));
    EXPECT_TRUE(grid.contains(row)) << j.at(8).text().toStdString();
    EXPECT_LT(row.top(), grid.top() + 2 * row.height()) << j.at(8).text().toStdString();
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// The picker lets the end of the range come before its start: the page says so, and asks for no shifts of it.
TEST(DemoJourney, ShiftRecordsRefuseARangeThatEndsBeforeItStarts) {
    // "今天" is the day of the run's manual clock.
    const QString today = QDateTime::fromMSecsSinceEpoch(base::ManualClock::kDefaultStartMs).toString(u"yyyy-MM-dd"_s);
    const QString earlier =
        QDateTime::fromMSecsSinceEpoch(base::ManualClock::kDefaultStartMs).addDays(-4).toString(u"yyyy-MM-dd"_s);
    ASSERT_EQ(today.left(7), earlier.left(7)) << "the picker shows the month of the start";
    const Journey j = journey(u"shiftRecords"_s, {u"text:今天"_s, u"text:"_s + today, u"text:"_s + earlier.right(2),
                                                  u"text:确定"_s, u"text:近7天"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, shows(u"summary"_s, today + u" 至 "_s + today + u" 共 0 班"_s));
    EXPECT_STAGE(j, 4, lines.contains(u"toast[e]: 结束日期不能早于开始日期"_s));
    EXPECT_STAGE(j, 4, shows(u"summary"_s, u"结束日期 "_s + earlier + u" 早于开始日期 "_s + today + u"，请重新选择"_s));
    EXPECT_STAGE(j, 4, logged(u"交接班"_s) == false);
    // A range that holds again asks again.
    EXPECT_STAGE(j, 5, logged(u"交接班 0 条"_s));
    EXPECT_TRUE(j.clean(u"结束日期不能早于开始日期"_s)) << j.text().toStdString();
}

TEST(DemoJourney, CheckoutAddsGoodsAndPaysWithThePin) {
    const Journey j = journey(u"checkout"_s, {u"pay"_s, u"tile:0"_s, u"tile:0"_s, u"tile:2"_s, u"clear"_s, u"tile:1"_s,
                                              u"pay"_s, u"text:1"_s, u"text:9"_s, u"text:删除"_s, u"text:2"_s,
                                              u"text:3"_s, u"text:4"_s, u"text:5"_s, u"text:6"_s, u"text:知道了"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, shows(u"cartText"_s, u"共 0 件  合计 ￥0.00"_s));
    EXPECT_STAGE(j, 1, toasted(u"请先选择商品"_s));
    EXPECT_STAGE(j, 3, shows(u"tileQty"_s, u"× 2"_s));
    EXPECT_STAGE(j, 4, shows(u"cartText"_s, u"共 3 件  合计 ￥7.50"_s));
    EXPECT_STAGE(j, 5, shows(u"cartText"_s, u"共 0 件  合计 ￥0.00"_s));
    EXPECT_STAGE(j, 6, shows(u"cartText"_s, u"共 1 件  合计 ￥3.00"_s));
    // The stand-in answers the payment with the result code that asks for the PIN: the keypad waits over the page.
    EXPECT_STAGE(j, 7, logged(u"收款成功"_s) == false);
    EXPECT_STAGE(j, 14, logged(u"收款成功"_s) == false);
    // The sixth digit sends the PIN (the deleted 9 is not in it), and the stand-in takes the payment.
    EXPECT_STAGE(j, 15, logged(u"收款成功 单号20261216001"_s));
    EXPECT_STAGE(j, 15, shows(u"cartText"_s, u"共 1 件  合计 ￥3.00"_s));
    EXPECT_STAGE(j, 16, shows(u"cartText"_s, u"共 0 件  合计 ￥0.00"_s));
    EXPECT_TRUE(j.at(1).lines.contains(u"toast[e]: 请先选择商品"_s)) << j.at(1).text().toStdString();
    EXPECT_TRUE(j.clean(u"请先选择商品"_s)) << j.text().toStdString();
}

// The checkout sums prices written with any number of decimals to the cent.
TEST(DemoJourney, CheckoutSumsPricesOfAnyDecimals) {
    QTemporaryDir dir;
    const QString standIn = dir.filePath(u"devserver"_s);
    ASSERT_TRUE(copyFolder(testsupport::fixturesDir() + u"/devserver"_s, standIn));
    ASSERT_TRUE(changeRow(standIn, u"goods"_s, 0, u"price"_s, [](const QString&) { return u"2.5"_s; }));
    ASSERT_TRUE(changeRow(standIn, u"goods"_s, 1, u"price"_s, [](const QString&) { return u"3"_s; }));
    const Journey j = journeyIn(standIn, u"checkout"_s, {u"tile:0"_s, u"tile:1"_s, u"tile:1"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 1, shows(u"cartText"_s, u"共 1 件  合计 ￥2.50"_s));
    EXPECT_STAGE(j, 3, shows(u"cartText"_s, u"共 3 件  合计 ￥8.50"_s));
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

TEST(DemoJourney, FinanceReconcileChecksOffADay) {
    const Journey j = journey(u"financeReconcile"_s, {u"check:4"_s, u"check:0"_s, u"check:4"_s});
    ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
    EXPECT_STAGE(j, 0, logged(u"财务对账 7 天 待核对2"_s));
    EXPECT_STAGE(j, 0, shows(u"reconTotals"_s, u"应收 ￥102046 · 实收 ￥101746 · 差额 ￥-300 · 待核对 2 天"_s));
    EXPECT_STAGE(j, 0, shows(u"reconDay"_s, u"2026-12-14  待核对"_s));
    EXPECT_STAGE(j, 1, logged(u"已核对 2026-12-14"_s));
    EXPECT_STAGE(j, 1, shows(u"reconTotals"_s, u"待核对 1 天"_s));
    EXPECT_STAGE(j, 1, shows(u"reconDay"_s, u"2026-12-14  已核对"_s));
    // A day with nothing to check says so.
    EXPECT_STAGE(j, 2, toasted(u"2026-12-10 已对平，无需核对"_s));
    EXPECT_STAGE(j, 3, toasted(u"2026-12-14 已核对，无需核对"_s));
    EXPECT_STAGE(j, 3, logged(u"已核对"_s) == false);
    EXPECT_TRUE(j.clean()) << j.text().toStdString();
}

// Every menu record of the stand-in's users: a folder has no address, and every other entry opens an application
// of the demo (or the web application) whose first page carries the entry's own name.
TEST(DemoJourney, EveryMenuRecordOpensARealApplication) {
    const QString standIn = testsupport::fixturesDir() + u"/devserver"_s;
    QFile file(standIn + u"/api/organization/v1/user.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object().value(u"cases"_s).toArray();
    int entries = 0;
    for (const QJsonValue& c : cases) {
        const QJsonArray groups = c[u"answer"_s][u"data"_s][u"permission_role"_s][u"permission_group"_s].toArray();
        for (const QJsonValue& g : groups) {
            const QString name = g[u"permission_group_name"_s].toString();
            const QString uri = g[u"page_uri"_s].toString();
            const int kind = g[u"permission_group_type_id"_s].toInt(1);
            SCOPED_TRACE(name.toStdString() + " " + uri.toStdString());
            ++entries;
            if (kind == 1) {
                EXPECT_TRUE(uri.isEmpty());
                continue;
            }
            // A web application is a package the stand-in serves with its manifest.
            if (uri.startsWith(u"qoapp://"_s)) {
                const QString package = uri.mid(8).section(u'/', 0, 0);
                EXPECT_TRUE(QFile::exists(standIn + u"/app/qoapp/"_s + package + u'/' + package + u".json"_s));
                continue;
            }
            ASSERT_TRUE(uri.endsWith(u':'));
            const Journey j = journey(uri.chopped(1), {});
            ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
            // An entry that is never shown (kind 3) may open another entry's application.
            if (kind == 3) continue;
            const QString title = u"TextT"_s;
            EXPECT_TRUE(std::any_of(j.at(0).layout.begin(), j.at(0).layout.end(), [&](const QString& l) {
                return l.contains(title) && l.contains(u" rect=("_s) && l.endsWith(u" data=\""_s + name + u'"');
            })) << j.at(0).text().toStdString();
        }
    }
    EXPECT_GE(entries, 17);
}

// With the stand-in down every application of the demo (and the identity guide) shows its retry over empty lists:
// one red toast per request (the request's own), none from the scripts, and 重试 asks once more.
TEST(DemoJourney, ADeadStandInGivesEmptyListsAndOneToastPerRequest) {
    const struct {
        const char* app;
        const char* list; // a list that stays empty, or none
    } apps[] = {{"goodsList", "name"},      {"goodsManage", "name"},          {"goodsCategory", nullptr},
                {"stockTake", "stockName"}, {"memberCard", nullptr},          {"businessOverview", nullptr},
                {"workbench", nullptr},     {"coupons", "couponName"},        {"shiftRecords", nullptr},
                {"checkout", "tileName"},   {"financeReconcile", "reconDay"}, {"salesReport", nullptr},
                {"adminUserGuide", "name"}};
    for (const auto& a : apps) {
        const QString appId = QString::fromLatin1(a.app);
        SCOPED_TRACE(a.app);
        const Journey j = journey(appId, {u"retry"_s}, {u"--stand-in-down"_s});
        ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
        for (std::size_t stage = 0; stage < 2; ++stage) {
            const Stage& s = j.at(stage);
            const auto red = std::count_if(s.lines.begin(), s.lines.end(),
                                           [](const QString& l) { return l.startsWith(u"toast[e]"_s); });
            const auto refused = std::count_if(s.lines.begin(), s.lines.end(), [](const QString& l) {
                return l.startsWith(u"toast[e]"_s) && l.contains(u"Connection refused"_s);
            });
            EXPECT_EQ(red, 1) << s.text().toStdString();
            EXPECT_EQ(refused, 1) << s.text().toStdString();
            EXPECT_TRUE(s.onScreen(u"retry"_s)) << s.text().toStdString();
            if (a.list) EXPECT_FALSE(s.onScreen(QString::fromLatin1(a.list))) << s.text().toStdString();
            // Nothing on screen reads "null".
            EXPECT_FALSE(s.layout.join(u'\n').contains(u"null"_s)) << s.text().toStdString();
        }
        EXPECT_FALSE(j.text().contains(u"view error"_s)) << j.text().toStdString();
        EXPECT_FALSE(j.text().contains(u"failure"_s)) << j.text().toStdString();
    }
}

// Long names in the rows of fixed height (goods, counts, coupons and their redemptions) stay inside their rows.
TEST(DemoJourney, LongNamesStayInsideTheirRows) {
    QTemporaryDir dir;
    const QString standIn = dir.filePath(u"devserver"_s);
    ASSERT_TRUE(copyFolder(testsupport::fixturesDir() + u"/devserver"_s, standIn));
    const QString longer = u"（双十二年终大促销全场通用不限品类限时特惠活动专享）"_s;
    const struct {
        const char* table;
        QStringList fields;
    } tables[] = {
        {"goods", {u"name"_s}},
        {"stock", {u"name"_s}},
        {"coupons", {u"name"_s, u"rule"_s}},
        {"coupon_uses", {u"coupon"_s, u"shop"_s, u"member"_s}},
    };
    for (const auto& t : tables)
        for (const QString& field : t.fields)
            ASSERT_TRUE(changeRow(standIn, QString::fromLatin1(t.table), 0, field, [&](const QString& text) {
                return text + longer;
            })) << t.table;
    const struct {
        const char* app;
        QStringList steps;
        const char* alias; // a text that holds the longer name
    } runs[] = {
        {"goodsList", {}, "name"},           {"goodsCategory", {u"text:饮料"_s}, "goodsName"},
        {"stockTake", {}, "stockName"},      {"coupons", {}, "couponRule"},
        {"coupons", {u"nav"_s}, "useWhere"}, {"checkout", {u"tile:0"_s}, "tileName"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.app);
        const Journey j = journeyIn(standIn, QString::fromLatin1(r.app), r.steps);
        ASSERT_EQ(j.run.exitCode, 0) << j.text().toStdString();
        EXPECT_STAGE(j, r.steps.size(), shows(QString::fromLatin1(r.alias), longer));
        EXPECT_TRUE(j.clean()) << j.text().toStdString();
    }
}

// The chart page's year of hourly takings zooms in under the mouse wheel: the chart's pixels change, and those of
// the other charts that zoom do not.
TEST(DemoJourney, TheWheelZoomsTheYearChart) {
    QTemporaryDir dir;
    const QString whole = dir.filePath(u"whole.png"_s), zoomed = dir.filePath(u"zoomed.png"_s);
    const QStringList window{u"--size"_s, u"414x1240"_s, u"--wait"_s, u"2500"_s};
    const Journey before = journey(u"salesReport"_s, {u"charts"_s}, window + QStringList{u"--png"_s, whole});
    const Journey after = journey(u"salesReport"_s, {u"charts"_s, u"wheel:year"_s, u"wheel:year"_s, u"wheel:year"_s},
                                  window + QStringList{u"--png"_s, zoomed});
    ASSERT_EQ(before.run.exitCode, 0) << before.text().toStdString();
    ASSERT_EQ(after.run.exitCode, 0) << after.text().toStdString();
    EXPECT_STAGE(before, 1, logged(u"全年分时 8760 个时段"_s));
    const QRect chart = after.at(1).rectOf(u"year"_s);
    ASSERT_FALSE(chart.isEmpty()) << after.at(1).text().toStdString();
    EXPECT_EQ(chart, after.at(4).rectOf(u"year"_s));
    const QImage a(whole), b(zoomed);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a.copy(chart), b.copy(chart));
    // The other zooming charts stay as they were.
    for (const QString& other : {u"bars"_s, u"lines"_s}) {
        const QRect r = after.at(1).rectOf(other);
        ASSERT_FALSE(r.isEmpty()) << other.toStdString();
        EXPECT_EQ(a.copy(r), b.copy(r)) << other.toStdString();
    }
    EXPECT_TRUE(after.clean()) << after.text().toStdString();
}

} // namespace
