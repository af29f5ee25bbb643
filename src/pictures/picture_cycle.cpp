#include "pictures/picture_cycle.h"

PictureCycle gPictureCycle;
