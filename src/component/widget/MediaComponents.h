#pragma once
// The Markdown view and the network video.
void registerMediaComponents();
