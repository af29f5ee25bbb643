// The frame pump of the Windows saver: the GL child window's procedure, which turns the 33 ms
// timer and the paints it causes into frames.
#pragma once

#ifndef _WIN32
#error "host/win32/frame_pump.h is for the Windows program only"
#endif

#include "common/win32/windows_api.h"

constexpr UINT_PTR kFrameTimerId = 1;
constexpr UINT kFrameTimerMilliseconds = 33;

// The child window's procedure: the 33 ms timer, one frame per paint (never validated) but no
// sooner than "MaxFPS" allows (the paint waits for the due time or the next message), the
// palette messages, and everything else passed to DefScreenSaverProc as the saver window's.
LRESULT CALLBACK GlSurfaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The display is off: the first child's 33 ms timer stops, so the paint's wait (a second while
// the core draws nothing) is the only wake-up. ResumeFrameTimer starts it again and asks for a
// paint at once. Both do nothing without the first child.
void PauseFrameTimer();
void ResumeFrameTimer();
