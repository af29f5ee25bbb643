#include "pictures/picture_cycle.h"

PictureCycle gPictureCycle;
PictureGrid gPictureGrid;

// Pictures are not built yet: no show starts, no grid is made.
void StepPictureCycle() {}
void ChooseNextPicture() {}
void SamplePicture(bool) {}
void ReleasePictureGrid() {}
void ReleasePicture() {}
