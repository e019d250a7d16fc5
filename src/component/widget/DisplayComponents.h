#pragma once
// The network image, the marquee, the codes, the tip banner, the percent and progress indicators and the smart
// tips in place of their stand-ins.
void registerDisplayComponents();
