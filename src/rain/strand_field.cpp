#include "rain/strand_field.h"

void SetUpRain() {}
void UpdateField() {}
void FreeRain() {}
