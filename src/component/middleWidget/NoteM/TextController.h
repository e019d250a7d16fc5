#pragma once
// The note editor's text defaults.
#include "kit/text/TextStyle.h"

struct NoteConfig {
    double defaultFontSize = 16;
};

// The note library's configuration; read once, when the default text size is first needed.
NoteConfig& noteConfig();

class TextController {
public:
    static double defaultTextSize();
    static const kit::TextStyle& defaultTextStyle();
};
