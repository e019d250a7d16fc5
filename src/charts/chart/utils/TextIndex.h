#pragma once
// The first position of each text in a list of texts, for category axes over series of many points.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace charts {

// A flat table of positions into the caller's list that holds no copies of the texts, so a series of 100,000
// distinct categories is indexed without 100,000 nodes to make and free. A look-up probes an array of two-byte
// marks of the texts' hashes, small enough to stay in cache, and reads a position and compares a text only where
// a mark matches: a table of full hashes and positions was a cache miss at every new text.
class TextIndex {
public:
    void reserve(size_t count);
    void clear();
    size_t size() const { return used_; }
    // The position recorded for `text` among `texts`, or -1.
    qsizetype find(QStringView text, const std::vector<QString>& texts) const;
    // The position recorded for `text` among `texts`; `position`, now recorded, where it had none.
    qsizetype insert(QStringView text, qsizetype position, const std::vector<QString>& texts);
    // What insert does in two steps, so that a caller may add a text to its list between them: the position
    // recorded for a text, or -1 with the slot it would take (the table made ready for one more), and the
    // recording of a position in that slot, the table unchanged since.
    struct Slot {
        qsizetype position = -1;
        size_t index = 0;
        std::uint16_t mark = 0;
    };
    Slot slotFor(QStringView text, const std::vector<QString>& texts);
    void record(const Slot& slot, qsizetype position);

private:
    // The mark of a hash, its bits mixed into the top ones: a hash may leave its top bits unused. 0 marks an empty
    // slot.
    static std::uint16_t markOf(size_t hash) {
        const auto mark = static_cast<std::uint16_t>((std::uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> 48);
        return mark == 0 ? 1 : mark;
    }
    // Rebuilds the table at `capacity` slots, a power of two, hashing the recorded texts of `texts` again.
    void grow(size_t capacity, const std::vector<QString>& texts);
    std::vector<std::uint16_t> marks_{};
    // The position at each slot whose mark is set; texts are far fewer than 2^31.
    std::unique_ptr<std::int32_t[]> positions_{};
    size_t used_ = 0;
    // The slots a reserve asked for while texts were recorded, made at the next insert, which has the texts.
    size_t wanted_ = 0;
};

} // namespace charts
