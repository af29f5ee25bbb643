// Drawing the strand field.
#pragma once

void DrawRain();
