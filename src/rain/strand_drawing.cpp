#include "rain/strand_drawing.h"

void DrawRain() {}
