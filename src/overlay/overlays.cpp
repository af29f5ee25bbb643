#include "overlay/overlays.h"

CountdownOverlay gCountdown;

void DrawOverlays() {}
