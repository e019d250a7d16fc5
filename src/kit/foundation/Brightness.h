#pragma once

namespace kit {

enum class Brightness { light, dark };

} // namespace kit
