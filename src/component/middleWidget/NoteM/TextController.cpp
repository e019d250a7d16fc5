/*
 * Keeps the note defaults in function-local statics, so a font size set in noteConfig() counts
 * only before the first call of defaultTextSize() or defaultTextStyle().
 */
#include "component/middleWidget/NoteM/TextController.h"

NoteConfig& noteConfig() {
    static NoteConfig config;
    return config;
}

double TextController::defaultTextSize() {
    static const double size = noteConfig().defaultFontSize;
    return size;
}

const kit::TextStyle& TextController::defaultTextStyle() {
    static const kit::TextStyle style{.color = kit::Color(0xFF000000), .fontSize = defaultTextSize()};
    return style;
}
