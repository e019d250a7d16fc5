#pragma once
// Puts every component family built so far in place of its stand-in in the type table. The client and the tools
// call it once at start-up, before any document is read.
void registerComponentFamilies();
