/*
 * Stamps an entry in microseconds and writes it out in whole milliseconds, dropping the rest.
 */
#include "norm/Log.h"

#include "base/Clock.h"

base::Value Log::toJson() const {
    return base::Value::map(
        {{u"color", static_cast<std::int64_t>(color)}, {u"log", log}, {u"num", num}, {u"time", time / 1000}});
}

void Log::updateTime() {
    time = base::currentClock().nowUs();
}
