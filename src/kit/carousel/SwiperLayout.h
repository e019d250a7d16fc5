#pragma once

namespace kit {

// The layouts of a carousel: the ordinary sliding one, two stacked-card ones, and one of the caller's own.
enum class SwiperLayout { DEFAULT, STACK, TINDER, CUSTOM };

} // namespace kit
