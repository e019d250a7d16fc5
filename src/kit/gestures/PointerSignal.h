#pragma once
// The wheel turn that a view is delivering, target by target from the innermost out: the first target that acts on
// it takes it, so that those around it leave it. A chart that zooms keeps the page under it still; a list inside a
// page scrolls alone, and the page once the list is at its end.
namespace kit::pointerSignal {

// Starts the delivery of a turn: nobody has taken it yet.
void begin();
bool taken();
void take();

} // namespace kit::pointerSignal
