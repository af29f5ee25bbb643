// <windows.h> for the Windows adapters; refuses to be included on another platform.
#pragma once

#ifndef _WIN32
#error "common/win32/windows_api.h is for the Windows program only"
#endif

#include <windows.h>
