/*
 * Lays an event's leading values over an array of blanks, ignoring any past the tenth, and gives
 * URL templates their default evaluation.
 */
#include "engine/RunTimeLib.h"

#include "engine/NoValue.h"

#include <algorithm>

ScriptArgs scriptArgs(std::span<const base::Value> leading) {
    ScriptArgs args;
    args.fill(NoValue::blank());
    std::copy_n(leading.begin(), std::min<std::size_t>(leading.size(), args.size()), args.begin());
    return args;
}

QCoro::Task<QString> RunTimeLib::evalUrlTemplate(Component*, QString url) {
    co_return url;
}
