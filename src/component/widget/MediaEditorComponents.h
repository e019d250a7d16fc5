#pragma once
// The multimedia editor in place of its stand-in.
void registerMediaEditorComponents();
