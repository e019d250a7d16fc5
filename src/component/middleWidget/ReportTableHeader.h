#pragma once
// The report table's columns and merged cells as records, the zones that frozen rows and columns cut the table
// into, and the merge rules that drop merged cells which are malformed, leave their zone or collide.
#include "base/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A rectangle of cells; right and bottom are included.
struct CellRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = -1;
    std::int64_t bottom = -1;
    std::int64_t width = 0;
    std::int64_t height = 0;

    // A width or height of 0 contains no cell.
    static CellRect fromLTWH(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);
    static CellRect fromLTRB(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    bool contains(const CellRect& other) const;
    bool containsOrOverlaps(const CellRect& other) const;
    QString toString() const;
};

// One column. Keys of the column map come from keyNexus (logical name to key).
struct TableHead {
    QString key;
    QString title;
    double width = 100;
    // The widest text measured for the column, copied into width by fitting.
    std::optional<double> fittedWidth;
    bool order = true;
    QString remark;

    // Raises a type error for a key, title or remark that is no text, or a sort flag that is no boolean.
    static TableHead fromJson(const base::Value& keyNexus, const base::Value& json);
    base::Value toJson() const;
};

// One merged cell over columns xStart..xEnd and rows yStart..yEnd.
struct HeaderGroupData {
    std::int64_t xStart = 0;
    std::int64_t yStart = 0;
    std::int64_t xEnd = 0;
    std::int64_t yEnd = 0;
    std::optional<QString> title;

    static HeaderGroupData fromJson(const base::Value& keyNexus, const base::Value& json);
    base::Value toJson() const;
    QString toString() const;
    CellRect toRect() const { return CellRect::fromLTRB(xStart, yStart, xEnd, yEnd); }
    bool isValid() const { return xEnd >= xStart && yEnd >= yStart; }
    bool hitTest(std::int64_t x, std::int64_t y) const {
        return isValid() && xStart <= x && x <= xEnd && yStart <= y && y <= yEnd;
    }
    bool isSelf(std::int64_t x, std::int64_t y) const { return x == xStart && y == yStart; }
};

// Merged cells are told apart by identity: two equal cells are two cells.
using HeaderGroupList = std::vector<std::shared_ptr<HeaderGroupData>>;

// The frozen counts of the view; each getter stores its default when the count is unset and bounds what it
// gives by the table's size. A negative count counts as none.
struct TableZoneCounts {
    std::optional<std::int64_t> headerRowNumTop{};
    std::optional<std::int64_t> headerColNumLeft{};
    std::optional<std::int64_t> headerColNumRight{};
    std::optional<std::int64_t> headerRowNumBottom{};

    std::int64_t top(std::int64_t columns);
    std::int64_t left(std::int64_t columns);
    std::int64_t right(std::int64_t columns);
    std::int64_t bottom(std::int64_t rows);
};

struct TableZones {
    std::vector<CellRect> header; // left, right, middle
    std::vector<CellRect> body;   // left, right, middle; then the bottom rows' left, right, middle
};
TableZones tableZones(std::int64_t columns, std::int64_t rows, TableZoneCounts& counts);

// Removes, in place, the merged cells that are malformed (silently), lie inside no zone of their kind, or
// collide with an earlier cell that stays; each reported removal goes to `print`.
void filterInvalidGroup(std::int64_t columns, std::int64_t rows, TableZoneCounts& counts,
                        std::optional<HeaderGroupList>& header, std::optional<HeaderGroupList>& body,
                        const std::function<void(const QString&)>& print);
