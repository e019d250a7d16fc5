#pragma once
// The bottom navigation bar, the tab container, the carousel and the slidable rows in place of their stand-ins.
void registerNavigationComponents();
