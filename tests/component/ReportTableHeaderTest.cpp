// The report table's column and merged-cell records and its merge rules, on tables of a few cells.
#include "component/middleWidget/ReportTableHeader.h"

#include "base/Json.h"
#include "engine/KeyCodec.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

Value json(const QString& text) {
    return base::jsonDecode(text);
}

// The text must decode to a list, as the result of asList is used without a check. Cells are read
// with a null name map and so by their own keys.
HeaderGroupList groups(const QString& list) {
    HeaderGroupList out;
    const Value cells = json(list);
    for (const Value& v : *cells.asList())
        out.push_back(std::make_shared<HeaderGroupData>(HeaderGroupData::fromJson(Value(), v)));
    return out;
}

// Each cell is written as xStart-xEnd/yStart-yEnd, so columns 1 to 4 in row 0 give 1-4/0-0. An
// absent list gives null and an empty one the empty text, which keeps the two apart.
QString bounds(const std::optional<HeaderGroupList>& list) {
    if (!list) return u"null"_s;
    QStringList out;
    for (const auto& g : *list)
        out << u"%1-%2/%3-%4"_s.arg(g->xStart).arg(g->xEnd).arg(g->yStart).arg(g->yEnd);
    return out.join(u' ');
}

} // namespace

TEST(ReportTableHeader, ColumnsReadThroughKeyNames) {
    struct Case {
        const char* what;
        QString nexus;
        QString column;
        QString written;
    };
    // The nexus names the key to read for a property: with headerKey set to field, qty comes from
    // field and the plain key entry is passed over. An empty or missing key falls back to the
    // title, a missing title to the key, and with neither both take the text form of the whole
    // map. The width accepts numeric text such as "60.5" and becomes 100.0 when the text cannot be
    // read.
    const Case cases[] = {
        {"own keys", u"null"_s, uR"({"key":"qty","title":"数量","width":80,"order":false,"remark":"件"})"_s,
         uR"({"key":"qty","title":"数量","width":80.0,"order":false,"remark":"件"})"_s},
        {"mapped keys", uR"({"headerKey":"field","headerTitle":"label","headerWidth":"w"})"_s,
         uR"({"field":"qty","label":"数量","w":"60.5","key":"ignored"})"_s,
         uR"({"key":"qty","title":"数量","width":60.5,"order":true,"remark":""})"_s},
        {"title stands in for the key", u"{}"_s, uR"({"key":"","title":"数量"})"_s,
         uR"({"key":"数量","title":"数量","width":100.0,"order":true,"remark":""})"_s},
        {"key stands in for the title", u"{}"_s, uR"({"key":"qty"})"_s,
         uR"({"key":"qty","title":"qty","width":100.0,"order":true,"remark":""})"_s},
        {"neither: the map's text form, unreadable width", u"{}"_s, uR"({"width":"abc","n":1})"_s,
         uR"({"key":"{width: abc, n: 1}","title":"{width: abc, n: 1}","width":100.0,"order":true,"remark":""})"_s},
        {"null is an empty map", u"{}"_s, u"null"_s,
         uR"({"key":"{}","title":"{}","width":100.0,"order":true,"remark":""})"_s},
    };
    for (const auto& c : cases) {
        const TableHead h = TableHead::fromJson(json(c.nexus), json(c.column));
        EXPECT_EQ(base::jsonEncode(h.toJson()), c.written) << c.what;
        EXPECT_FALSE(h.fittedWidth) << c.what;
    }
    // Unlike the width, these properties are strict: a value of the wrong type raises an exception
    // and is not replaced by a default.
    for (const QString& bad :
         {uR"({"key":3})"_s, uR"({"title":true})"_s, uR"({"order":"yes"})"_s, uR"({"remark":1})"_s}) {
        try {
            TableHead::fromJson(Value(), json(bad));
            ADD_FAILURE() << bad.toStdString() << " raised nothing";
        } catch (const std::exception&) {
        }
    }
}

TEST(ReportTableHeader, MergedCellsReadEndsAndTextForms) {
    struct Case {
        QString cell;
        QString written;
        QString text;
    };
    // A missing end takes the value of its start, so xStart 2 alone gives xEnd 2. Text must be a
    // whole number: "2" is read as 2, while "2.0" gives 0. The JSON form keeps a line break in the
    // title, but toString drops it.
    const Case cases[] = {
        {uR"({"xStart":"2","yStart":1})"_s, uR"({"xStart":2,"yStart":1,"xEnd":2,"yEnd":1,"title":null})"_s,
         u"group{xStart:2,yStart:1,xEnd:2,yEnd:1,title:null}"_s},
        {uR"({"xStart":"2.0","xEnd":3,"yEnd":"x","title":"合\n计"})"_s,
         uR"({"xStart":0,"yStart":0,"xEnd":3,"yEnd":0,"title":"合\n计"})"_s,
         u"group{xStart:0,yStart:0,xEnd:3,yEnd:0,title:合计}"_s},
        {u"null"_s, uR"({"xStart":0,"yStart":0,"xEnd":0,"yEnd":0,"title":null})"_s,
         u"group{xStart:0,yStart:0,xEnd:0,yEnd:0,title:null}"_s},
    };
    for (const auto& c : cases) {
        const HeaderGroupData g = HeaderGroupData::fromJson(Value(), json(c.cell));
        EXPECT_EQ(base::jsonEncode(g.toJson()), c.written) << c.cell.toStdString();
        EXPECT_EQ(g.toString(), c.text);
    }
    const HeaderGroupData mapped =
        HeaderGroupData::fromJson(json(uR"({"groupXStart":"x0","groupXEnd":"x1"})"_s), json(uR"({"x0":1,"x1":4})"_s));
    EXPECT_EQ(mapped.xStart, 1);
    EXPECT_EQ(mapped.xEnd, 4);
    // Ends are inclusive: with columns 1 to 4, column 4 is hit and column 5 is not. isSelf holds
    // for the starting cell and not for the others the merge covers.
    EXPECT_TRUE(mapped.hitTest(4, 0) && !mapped.hitTest(5, 0) && mapped.isSelf(1, 0) && !mapped.isSelf(2, 0));
    // With inclusive ends, right is 2 + 3 - 1 = 4, and a height of 0 puts the bottom at 1 + 0 - 1
    // = 0, above the top.
    EXPECT_EQ(CellRect::fromLTWH(2, 1, 3, 0).toString(), u"Rect(left:2,top:1,right:4,bottm:0)"_s);
}

TEST(ReportTableHeader, MergeRulesKeepCellsInsideOneZoneAndTheFirstOfColliding) {
    struct Case {
        const char* what;
        std::int64_t columns;
        std::int64_t rows;
        TableZoneCounts counts;
        QString header;
        QString body;
        QString headerLeft;
        QString bodyLeft;
        // The lines are expected in order, those for the header before those for the body. Cells
        // whose end lies before their start leave no line.
        QStringList log;
    };
    // Unset counts mean one header row, one frozen left column and nothing frozen at the right or
    // bottom. Of five columns, 1-4 lies inside the middle zone and stays, while 0-1 crosses its
    // edge. With two of ten body rows frozen at the bottom, 8-9 fits and 7-8 crosses. When cells
    // collide the earlier one wins, and a removed cell no longer counts: B falls to A, so C, which
    // overlapped B alone, stays.
    const Case cases[] = {
        {"defaults: middle columns stay, crossing the frozen column goes",
         5,
         3,
         {},
         uR"([{"xStart":1,"xEnd":4},{"xStart":0,"xEnd":1}])"_s,
         u"[]"_s,
         u"1-4/0-0"_s,
         u""_s,
         {u"表头:group{xStart:0,yStart:0,xEnd:1,yEnd:0,title:null}无法命中矩阵规则，被移出"_s}},
        {"a header cell below the header rows",
         5,
         3,
         {},
         uR"([{"xStart":1,"yStart":1}])"_s,
         u"[]"_s,
         u""_s,
         u""_s,
         {u"表头:group{xStart:1,yStart:1,xEnd:1,yEnd:1,title:null}无法命中矩阵规则，被移出"_s}},
        {"no columns: every zone empty",
         0,
         3,
         {},
         uR"([{"xStart":0}])"_s,
         uR"([{"xStart":0}])"_s,
         u""_s,
         u""_s,
         {u"表头:group{xStart:0,yStart:0,xEnd:0,yEnd:0,title:null}无法命中矩阵规则，被移出"_s,
          u"主体:group{xStart:0,yStart:0,xEnd:0,yEnd:0,title:null}无法命中矩阵规则，被移出"_s}},
        {"frozen bottom rows",
         5,
         10,
         {.headerRowNumBottom = 2},
         u"[]"_s,
         uR"([{"xStart":1,"xEnd":2,"yStart":7,"yEnd":8},{"xStart":1,"xEnd":2,"yStart":8,"yEnd":9}])"_s,
         u""_s,
         u"1-2/8-9"_s,
         {u"主体:group{xStart:1,yStart:7,xEnd:2,yEnd:8,title:null}无法命中矩阵规则，被移出"_s}},
        {"ends before starts go silently",
         5,
         3,
         {},
         uR"([{"xStart":3,"xEnd":2}])"_s,
         uR"([{"xStart":1,"yStart":2,"yEnd":1}])"_s,
         u""_s,
         u""_s,
         {}},
        {"equal cells: the second goes",
         5,
         3,
         {},
         uR"([{"xStart":1,"xEnd":2},{"xStart":1,"xEnd":2}])"_s,
         u"[]"_s,
         u"1-2/0-0"_s,
         u""_s,
         {u"[表头合并冲突]:group{xStart:1,yStart:0,xEnd:2,yEnd:0,title:null}被group{xStart:1,yStart:0,xEnd:2,yEnd:0,title:null}包含或重叠,已被删除"_s}},
        {"a chain A-B-C: B goes, A and C stay",
         6,
         3,
         {},
         u"[]"_s,
         uR"([{"xStart":1,"xEnd":2},{"xStart":2,"xEnd":3},{"xStart":3,"xEnd":4}])"_s,
         u""_s,
         u"1-2/0-0 3-4/0-0"_s,
         {u"[主体合并冲突]:group{xStart:2,yStart:0,xEnd:3,yEnd:0,title:null}被group{xStart:1,yStart:0,xEnd:2,yEnd:0,title:null}包含或重叠,已被删除"_s}},
        {"negative counts count as none",
         4,
         3,
         {.headerRowNumTop = 2, .headerColNumLeft = -2, .headerColNumRight = -1, .headerRowNumBottom = -5},
         uR"([{"xStart":0,"xEnd":3,"yEnd":1}])"_s,
         uR"([{"xStart":0,"xEnd":3,"yStart":0,"yEnd":2}])"_s,
         u"0-3/0-1"_s,
         u"0-3/0-2"_s,
         {}},
        {"counts beyond the table are cut",
         3,
         2,
         {.headerColNumLeft = 5, .headerColNumRight = 4, .headerRowNumBottom = 9},
         uR"([{"xStart":0,"xEnd":2}])"_s,
         uR"([{"xStart":0,"xEnd":2,"yStart":0,"yEnd":1}])"_s,
         u"0-2/0-0"_s,
         u"0-2/0-1"_s,
         {}},
    };
    for (const auto& c : cases) {
        // filterInvalidGroup writes to the counts through a reference, so each case works on a
        // copy of its const entry.
        TableZoneCounts counts = c.counts;
        std::optional<HeaderGroupList> header = groups(c.header), body = groups(c.body);
        QStringList log;
        const auto print = [&log](const QString& line) { log << line; };
        filterInvalidGroup(c.columns, c.rows, counts, header, body, print);
        EXPECT_EQ(bounds(header), c.headerLeft) << c.what;
        EXPECT_EQ(bounds(body), c.bodyLeft) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
        // Stable: a second run removes and writes nothing.
        log.clear();
        // This run gets the counts as the first one left them, so counts that were filled in or
        // adjusted must lead to the same zones.
        filterInvalidGroup(c.columns, c.rows, counts, header, body, print);
        EXPECT_EQ(bounds(header), c.headerLeft) << c.what;
        EXPECT_TRUE(log.isEmpty()) << c.what;
    }
}

// With both lists absent and an empty print function, the call must still fill the unset counts.
// The lists have to stay absent and not turn into empty ones, a difference callers can see.
TEST(ReportTableHeader, CountsStoreTheirDefaultsAndNullListsStayNull) {
    TableZoneCounts counts{};
    std::optional<HeaderGroupList> header, body;
    filterInvalidGroup(4, 2, counts, header, body, {});
    EXPECT_FALSE(header || body);
    EXPECT_EQ(counts.headerRowNumTop, 1);
    EXPECT_EQ(counts.headerColNumLeft, 1);
    EXPECT_EQ(counts.headerColNumRight, 0);
    EXPECT_EQ(counts.headerRowNumBottom, 0);
}
