/*
 * Remembers the newest entry of each list and, on the next call, collects entries from the front
 * until it meets that one again, then reverses them.
 */
#include "norm/LogEcho.h"

#include "base/TextForm.h"

QStringList LogEcho::fresh(const std::vector<Log>& list) {
    QStringList lines;
    if (list.empty()) return lines;
    std::vector<QString> above;
    std::int64_t repeats = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Log& entry = list[i];
        const QString text = base::textForm(entry.log);
        if (text == text_ && entry.time == time_ && entry.num == num_) break;
        // The newest line logged once more keeps its entry with a higher count.
        if (i == 0 && text == text_ && entry.num > num_) {
            // A count that went from 2 to 5 gives the line three more times.
            repeats = entry.num - num_;
            break;
        }
        above.push_back(text);
    }
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        lines << *it;
    for (std::int64_t i = 0; i < repeats; ++i)
        lines << text_;
    // The mark for the next call; an empty list leaves the old one.
    const Log& newest = list.front();
    text_ = base::textForm(newest.log);
    num_ = newest.num;
    time_ = newest.time;
    return lines;
}
