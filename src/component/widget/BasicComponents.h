#pragma once
// The gesture detector, the buttons, the texts, the icon and the text field in place of their stand-ins.
void registerBasicComponents();
