#include "overlay/decoding_message.h"

void StartDecodingMessage(const char*, Vec3, float, float) {}
