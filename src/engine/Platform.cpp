/*
 * Keeps the current Platform pointer, which falls back to a default instance.
 */
#include "engine/Platform.h"

namespace {
Platform gDefault;
Platform* gPlatform = &gDefault;
}  // namespace

Platform& Platform::Current() { return *gPlatform; }
void Platform::Set(Platform* platform) { gPlatform = platform ? platform : &gDefault; }
