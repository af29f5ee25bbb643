// The rain's model: strands that fall, write glyphs, drift, wrap and respawn.
#pragma once

void SetUpRain();
void UpdateField();
void FreeRain();
