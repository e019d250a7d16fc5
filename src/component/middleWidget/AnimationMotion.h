#pragma once
// The state in which an entrance or exit animation paints its child for a controller value from 0 to 1.
#include "engine/Enumerations.h"

struct AnimationFrame {
    double opacity = 1;
    // Shift from the laid-out place, in logical pixels (y downwards).
    double dx = 0;
    double dy = 0;
    // Uniform scale about the centre.
    double scale = 1;
    // Scales from the left edge and from the top edge (the flips and the jello's stretch).
    double scaleX = 1;
    double scaleY = 1;
};

AnimationFrame animationFrame(AnimationType type, double t);
