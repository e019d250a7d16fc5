#include "charts/chart/utils/TextIndex.h"

#include <bit>

namespace charts {

void TextIndex::reserve(size_t count) {
    // At most half full, so that probes stay short.
    const size_t wanted = std::bit_ceil(std::max<size_t>(16, 2 * count));
    if (wanted > slots_.size()) grow(wanted);
}

void TextIndex::clear() {
    slots_.clear();
    used_ = 0;
}

qsizetype TextIndex::find(QStringView text, const std::vector<QString>& texts) const {
    if (slots_.empty()) return -1;
    const size_t hash = qHash(text);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.position < 0) return -1;
        if (slot.hash == hash && texts[static_cast<size_t>(slot.position)] == text) return slot.position;
    }
}

qsizetype TextIndex::insert(QStringView text, qsizetype position, const std::vector<QString>& texts) {
    if (2 * (used_ + 1) > slots_.size()) grow(std::max<size_t>(16, 2 * slots_.size()));
    const size_t hash = qHash(text);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.position < 0) {
            slot = {hash, position};
            ++used_;
            return position;
        }
        if (slot.hash == hash && texts[static_cast<size_t>(slot.position)] == text) return slot.position;
    }
}

void TextIndex::grow(size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    const size_t mask = capacity - 1;
    for (const Slot& s : old) {
        if (s.position < 0) continue;
        size_t i = s.hash & mask;
        while (slots_[i].position >= 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

} // namespace charts
