#pragma once

namespace kit {

// Where a pop-up attached to a target prefers to stand: the side of the target first, then its alignment
// along that side.
enum class PreferDirection {
    topLeft,
    topCenter,
    topRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
    leftTop,
    leftCenter,
    leftBottom,
    rightTop,
    rightCenter,
    rightBottom
};

} // namespace kit
