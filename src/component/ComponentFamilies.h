#pragma once
// Puts every component family that is built in place of its stand-in; a program calls it once at start-up.
void registerComponentFamilies();
