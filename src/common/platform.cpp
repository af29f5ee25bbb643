#include "common/platform.h"

Platform gPlatform;
