/*
 * Open-addressing hash table from a text to its position in a list the caller owns. A look-up
 * starts at the low bits of the hash and walks forward, wrapping round, until it meets the text or
 * an empty slot. The table keeps no texts, so look-ups and rebuilds need the list whose positions
 * were recorded.
 */
#include "charts/chart/utils/TextIndex.h"

#include <algorithm>
#include <bit>

namespace charts {

void TextIndex::reserve(size_t count) {
    // At most half full, so that probes stay short.
    const size_t wanted = std::bit_ceil(std::max<size_t>(16, 2 * count));
    // reserve(100) wants bit_ceil(200) = 256 slots; a smaller request never shrinks the table.
    if (wanted <= marks_.size()) return;
    if (used_ == 0)
        grow(wanted, {});
    else
        wanted_ = std::max(wanted_, wanted);
}

void TextIndex::clear() {
    marks_.clear();
    positions_.reset();
    used_ = 0;
    wanted_ = 0;
}

qsizetype TextIndex::find(QStringView text, const std::vector<QString>& texts) const {
    if (marks_.empty()) return -1;
    const size_t hash = qHash(text);
    const std::uint16_t mark = markOf(hash);
    const size_t mask = marks_.size() - 1;
    // An empty slot always ends the walk, since slotFor keeps at least half of them free.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (marks_[i] == 0) return -1;
        if (marks_[i] == mark && texts[static_cast<size_t>(positions_[i])] == text) return positions_[i];
    }
}

qsizetype TextIndex::insert(QStringView text, qsizetype position, const std::vector<QString>& texts) {
    const Slot slot = slotFor(text, texts);
    if (slot.position >= 0) return slot.position;
    record(slot, position);
    return position;
}

TextIndex::Slot TextIndex::slotFor(QStringView text, const std::vector<QString>& texts) {
    // With 16 slots the eighth text still fits (2 * 8 = 16), while the ninth gives 18 and doubles
    // the table. Growing before the probe keeps the returned index valid.
    if (wanted_ > marks_.size())
        grow(wanted_, texts);
    else if (2 * (used_ + 1) > marks_.size())
        grow(std::max<size_t>(16, 2 * marks_.size()), texts);
    const size_t hash = qHash(text);
    const std::uint16_t mark = markOf(hash);
    const size_t mask = marks_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (marks_[i] == 0) return {.index = i, .mark = mark};
        if (marks_[i] == mark && texts[static_cast<size_t>(positions_[i])] == text) return {.position = positions_[i]};
    }
}

void TextIndex::record(const Slot& slot, qsizetype position) {
    marks_[slot.index] = slot.mark;
    positions_[slot.index] = static_cast<std::int32_t>(position);
    ++used_;
}

void TextIndex::grow(size_t capacity, const std::vector<QString>& texts) {
    const std::vector<std::uint16_t> oldMarks = std::move(marks_);
    const std::unique_ptr<std::int32_t[]> oldPositions = std::move(positions_);
    marks_.assign(capacity, 0);
    // Left uninitialised: a position is read only where its mark is set.
    positions_ = std::make_unique_for_overwrite<std::int32_t[]>(capacity);
    wanted_ = 0;
    const size_t mask = capacity - 1;
    for (size_t s = 0; s < oldMarks.size(); ++s) {
        if (oldMarks[s] == 0) continue;
        const std::int32_t at = oldPositions[s];
        const size_t hash = qHash(QStringView(texts[static_cast<size_t>(at)]));
        size_t i = hash & mask;
        while (marks_[i] != 0)
            i = (i + 1) & mask;
        marks_[i] = oldMarks[s];
        positions_[i] = at;
    }
}

} // namespace charts
