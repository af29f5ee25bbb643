#include "common/drawing_area.h"

SaverWindow gSaverWindow;
