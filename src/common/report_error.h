// Fatal errors while running: a box captioned "Error!", the running saver's message, then the quit
// request with code 0. Returns to the caller, which abandons the work in hand.
#pragma once

void ReportError(const char* text);
