// On-screen notices that resolve out of random characters, hold, then dissolve.
#pragma once

#include "common/vec3.h"

void StartDecodingMessage(const char* text, Vec3 color, float holdTime, float glyphSize);
