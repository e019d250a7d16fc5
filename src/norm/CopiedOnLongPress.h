#pragma once
// A line whose text a long press copies (a log line, a value of a tree): Enter or Space copies it with the keyboard.
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <functional>

kit::WidgetRef copiedOnLongPress(std::function<QString()> text, kit::WidgetRef child);
