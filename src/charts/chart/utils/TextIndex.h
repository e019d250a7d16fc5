#pragma once
// The first position of each text in a list of texts, for category axes over series of many points.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <vector>

namespace charts {

// A flat table of hashes and positions into the caller's list: a look-up reads one slot and compares a text only
// where the hashes match, and the table holds no copies of the texts, so a series of 100,000 distinct categories
// is indexed without 100,000 nodes to make and free.
class TextIndex {
public:
    void reserve(size_t count);
    void clear();
    size_t size() const { return used_; }
    // The position recorded for `text` among `texts`, or -1.
    qsizetype find(QStringView text, const std::vector<QString>& texts) const;
    // The position recorded for `text` among `texts`; `position`, now recorded, where it had none.
    qsizetype insert(QStringView text, qsizetype position, const std::vector<QString>& texts);

private:
    struct Slot {
        size_t hash = 0;
        qsizetype position = -1;
    };
    void grow(size_t capacity);
    std::vector<Slot> slots_{};
    size_t used_ = 0;
};

} // namespace charts
