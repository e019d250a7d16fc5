/*
 * Turns script maps into column and merged-cell records and back, cuts the table into zones by its
 * frozen counts, and drops merged cells that break the zone or collision rules. Reading a record
 * resolves each field through nexusEntry, so a caller can rename the source keys.
 * filterInvalidGroup asks tableZones for the zones, which takes its bounded counts from
 * TableZoneCounts, and then passes the lists through dropOutsideZones and dropCollisions. The
 * getters of TableZoneCounts write defaults into unset counts, so even computing the zones changes
 * the caller's object.
 */
#include "component/middleWidget/ReportTableHeader.h"

#include "base/TextForm.h"
#include "engine/KeyCodec.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

// The far edges are inclusive, hence the -1: left 2 with width 3 gives right 4. Width 0 gives
// right = left - 1.
CellRect CellRect::fromLTWH(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
    return {left, top, left + width - 1, top + height - 1, width, height};
}

CellRect CellRect::fromLTRB(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return {left, top, right, bottom, right - left + 1, bottom - top + 1};
}

// An empty zone such as left 0, right -1 can hold no valid rectangle, because that would need a
// left of at least 0 and a right of at most -1.
bool CellRect::contains(const CellRect& o) const {
    return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
}

bool CellRect::containsOrOverlaps(const CellRect& o) const {
    return o.left <= right && left <= o.right && o.top <= bottom && top <= o.bottom;
}

QString CellRect::toString() const {
    return u"Rect(left:%1,top:%2,right:%3,bottm:%4)"_s.arg(left).arg(top).arg(right).arg(bottom);
}

namespace {

// The entry of `json` under the key that keyNexus names for `name`, else under the name's own key.
Value nexusEntry(const Value& keyNexus, const Value& json, QStringView name, const QString& fallbackKey) {
    // A keyNexus or json that is no map acts as if it had no entries, and a mapped key that is no
    // string is used by its text form.
    const Value mapped = keyNexus.isMap() ? keyNexus.get(name) : Value();
    const QString key = mapped.isNull() ? fallbackKey : mapped.isString() ? mapped.toString() : base::textForm(mapped);
    return json.isMap() ? json.get(key) : Value();
}

std::optional<QString> optionalText(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (!v.isString()) throwValueTypeError(v, u"String?"_s);
    return v.toString();
}

// Going through the text form lets a number and a numeric string both be read; text that does not
// parse counts as missing, so the caller's default applies.
std::optional<std::int64_t> integerEntry(const Value& v) {
    return v.isNull() ? std::nullopt : base::intTryParse(base::textForm(v));
}

} // namespace

TableHead TableHead::fromJson(const Value& keyNexus, const Value& json) {
    // A null record is read as an empty map, so the fields below take their defaults.
    const Value map = json.isNull() ? Value(base::Ref<base::Map>(new base::Map)) : json;
    TableHead h;
    const std::optional<QString> key = optionalText(nexusEntry(keyNexus, map, u"headerKey", u"key"_s));
    const std::optional<QString> title = optionalText(nexusEntry(keyNexus, map, u"headerTitle", u"title"_s));
    const auto filled = [](const std::optional<QString>& t) { return t && !t->isEmpty(); };
    const QString whole = base::textForm(map);
    // Key and title stand in for each other, and an empty text counts as missing: key "" with
    // title "Name" gives "Name" for both. With neither, both become the text of the whole map.
    h.key = filled(key) ? *key : filled(title) ? *title : whole;
    h.title = filled(title) ? *title : filled(key) ? *key : whole;
    const Value width = nexusEntry(keyNexus, map, u"headerWidth", u"width"_s);
    h.width = (width.isNull() ? std::nullopt : base::doubleTryParse(base::textForm(width))).value_or(100.0);
    const Value order = nexusEntry(keyNexus, map, u"headerOrder", u"order"_s);
    if (!order.isNull() && !order.isBool()) throwValueTypeError(order, u"bool"_s);
    h.order = order.isNull() || order.toBool();
    const Value remark = nexusEntry(keyNexus, map, u"headerRemark", u"remark"_s);
    if (!remark.isNull() && !remark.isString()) throwValueTypeError(remark, u"String"_s);
    h.remark = remark.isNull() ? QString() : remark.toString();
    return h;
}

// Writes the plain field names whatever keyNexus was used for reading, and leaves fittedWidth out.
Value TableHead::toJson() const {
    auto out = base::Ref<base::Map>(new base::Map);
    out->insert(Value(u"key"_s), Value(key));
    out->insert(Value(u"title"_s), Value(title));
    out->insert(Value(u"width"_s), Value(width));
    out->insert(Value(u"order"_s), Value(order));
    out->insert(Value(u"remark"_s), Value(remark));
    return Value(out);
}

HeaderGroupData HeaderGroupData::fromJson(const Value& keyNexus, const Value& json) {
    HeaderGroupData g;
    g.xStart = integerEntry(nexusEntry(keyNexus, json, u"groupXStart", u"xStart"_s)).value_or(0);
    g.yStart = integerEntry(nexusEntry(keyNexus, json, u"groupYStart", u"yStart"_s)).value_or(0);
    // The starts must be read before the ends, because a missing end falls back to its start:
    // xStart 3 without xEnd covers just column 3.
    g.xEnd = integerEntry(nexusEntry(keyNexus, json, u"groupXEnd", u"xEnd"_s)).value_or(g.xStart);
    g.yEnd = integerEntry(nexusEntry(keyNexus, json, u"groupYEnd", u"yEnd"_s)).value_or(g.yStart);
    g.title = optionalText(nexusEntry(keyNexus, json, u"groupTitle", u"title"_s));
    return g;
}

Value HeaderGroupData::toJson() const {
    auto out = base::Ref<base::Map>(new base::Map);
    out->insert(Value(u"xStart"_s), Value(xStart));
    out->insert(Value(u"yStart"_s), Value(yStart));
    out->insert(Value(u"xEnd"_s), Value(xEnd));
    out->insert(Value(u"yEnd"_s), Value(yEnd));
    out->insert(Value(u"title"_s), title ? Value(*title) : Value());
    return Value(out);
}

// Line breaks are taken out of the title to keep the text on one line. The title is filled in
// last, so a "%1" inside it is not replaced by a later argument.
QString HeaderGroupData::toString() const {
    QString t = title ? *title : u"null"_s;
    t.remove(u'\n');
    t.remove(u'\r');
    return u"group{xStart:%1,yStart:%2,xEnd:%3,yEnd:%4,title:%5}"_s.arg(xStart).arg(yStart).arg(xEnd).arg(yEnd).arg(t);
}

namespace {
// A count the table has no room for is cut to what it has; a negative one counts as none.
std::int64_t storedCount(std::optional<std::int64_t>& field, std::int64_t fallback, std::int64_t most) {
    // Only the returned value is bounded; the field keeps what was asked for. With 5 stored and
    // room for 3 the result is 3, and a larger table later gets its 5 again. The inner max keeps
    // the upper bound from falling below 0, which clamp does not allow.
    if (!field) field = fallback;
    return std::clamp<std::int64_t>(*field, 0, std::max<std::int64_t>(most, 0));
}
} // namespace

std::int64_t TableZoneCounts::top(std::int64_t columns) {
    // The default is stored even when there are no columns and the result is 0. The row count sets
    // no limit here.
    const std::int64_t t = storedCount(headerRowNumTop, 1, std::numeric_limits<std::int64_t>::max());
    return columns > 0 ? t : 0;
}

std::int64_t TableZoneCounts::left(std::int64_t columns) {
    return storedCount(headerColNumLeft, 1, columns);
}

std::int64_t TableZoneCounts::right(std::int64_t columns) {
    // The left side is served first: of 4 columns with 3 frozen left and 2 asked for on the right,
    // the right gets 1. The call also stores the left default.
    return storedCount(headerColNumRight, 0, columns - left(columns));
}

std::int64_t TableZoneCounts::bottom(std::int64_t rows) {
    return storedCount(headerRowNumBottom, 0, rows);
}

TableZones tableZones(std::int64_t n, std::int64_t m, TableZoneCounts& c) {
    // Left and right together never exceed a non-negative n, so middle does not go below 0. With n
    // 6, m 10, one column on each side and 2 bottom rows, middle is 4 and above is 8: the middle
    // zones span columns 1..4 and the bottom ones rows 8..9.
    const std::int64_t t = c.top(n), l = c.left(n), r = c.right(n), b = c.bottom(m);
    const std::int64_t above = m - b;
    const std::int64_t middle = n - l - r;
    TableZones z;
    z.header = {CellRect::fromLTWH(0, 0, l, t), CellRect::fromLTWH(n - r, 0, r, t),
                CellRect::fromLTWH(l, 0, middle, t)};
    z.body = {CellRect::fromLTWH(0, 0, l, above),      CellRect::fromLTWH(n - r, 0, r, above),
              CellRect::fromLTWH(l, 0, middle, above), CellRect::fromLTWH(0, above, l, b),
              CellRect::fromLTWH(n - r, above, r, b),  CellRect::fromLTWH(l, above, middle, b)};
    return z;
}

namespace {

void dropOutsideZones(HeaderGroupList& list, const std::vector<CellRect>& zones, const QString& kind,
                      const std::function<void(const QString&)>& print) {
    // Reversed ranges go first, since the zone test relies on right and bottom not lying before
    // left and top.
    std::erase_if(list, [](const auto& g) { return !g->isValid(); });
    std::vector<const HeaderGroupData*> marked;
    for (const auto& g : list) {
        const CellRect rect = g->toRect();
        // A cell must lie wholly inside one zone. With one frozen left column, a cell over columns
        // 0..1 crosses the border and is dropped.
        if (std::none_of(zones.begin(), zones.end(), [&rect](const CellRect& z) { return z.contains(rect); })) {
            if (print) print(kind + g->toString() + u"无法命中矩阵规则，被移出"_s);
            marked.push_back(g.get());
        }
    }
    std::erase_if(
        list, [&marked](const auto& g) { return std::find(marked.begin(), marked.end(), g.get()) != marked.end(); });
}

// Earlier cells win, and a removed cell removes no others: of columns 0..2, 2..4 and 4..6 in one
// row, the first drops the second and the third stays. Cells before i have already been checked
// against cell i, so only later ones can go and the index stays right while the list is replaced.
void dropCollisions(HeaderGroupList& list, const QString& kind, const std::function<void(const QString&)>& print) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::shared_ptr<HeaderGroupData> kept = list[i];
        const CellRect rect = kept->toRect();
        HeaderGroupList next;
        for (const auto& g : list) {
            if (g != kept && rect.containsOrOverlaps(g->toRect())) {
                if (print) print(kind + g->toString() + u"被"_s + kept->toString() + u"包含或重叠,已被删除"_s);
                continue;
            }
            next.push_back(g);
        }
        list = std::move(next);
    }
}

} // namespace

void filterInvalidGroup(std::int64_t columns, std::int64_t rows, TableZoneCounts& counts,
                        std::optional<HeaderGroupList>& header, std::optional<HeaderGroupList>& body,
                        const std::function<void(const QString&)>& print) {
    // Zones are checked before collisions, so a cell that fits no zone cannot push out one that
    // does.
    const std::vector<CellRect> headerZones = tableZones(columns, rows, counts).header;
    if (header) dropOutsideZones(*header, headerZones, u"表头:"_s, print);
    const std::vector<CellRect> bodyZones = tableZones(columns, rows, counts).body;
    if (body) dropOutsideZones(*body, bodyZones, u"主体:"_s, print);
    if (header) dropCollisions(*header, u"[表头合并冲突]:"_s, print);
    if (body) dropCollisions(*body, u"[主体合并冲突]:"_s, print);
}
