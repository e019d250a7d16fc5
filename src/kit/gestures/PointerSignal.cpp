#include "kit/gestures/PointerSignal.h"

namespace kit::pointerSignal {

namespace {
// Views deliver their input on the one UI thread, a turn at a time.
bool takenNow = false;
} // namespace

void begin() {
    takenNow = false;
}

bool taken() {
    return takenNow;
}

void take() {
    takenNow = true;
}

} // namespace kit::pointerSignal
