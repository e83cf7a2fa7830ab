#include "engine/Platform.h"

namespace {
Platform gDefault;
Platform* gCurrent = &gDefault;
}  // namespace

Platform& Platform::Current() { return *gCurrent; }
void Platform::Set(Platform* platform) { gCurrent = platform ? platform : &gDefault; }
