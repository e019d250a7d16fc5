#pragma once
// The toolkit types a descriptor hands out, declared only: the model stays independent of views.
#include <memory>

namespace kit {
class Widget;
class BuildContext;
using WidgetRef = std::shared_ptr<const Widget>;
} // namespace kit
