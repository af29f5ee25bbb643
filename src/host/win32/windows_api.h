// <windows.h> for the Windows adapters. It maps LoadBitmap to LoadBitmapA, which would rename
// the Resources interface's member in every file that sees both; the mapping is dropped here
// (call LoadBitmapA by its own name).
#pragma once

#ifndef _WIN32
#error "host/win32/windows_api.h is for the Windows program only"
#endif

#include <windows.h>

#undef LoadBitmap
