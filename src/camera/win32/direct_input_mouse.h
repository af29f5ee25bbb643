// The system mouse on Windows: DirectInput with the version 5 interfaces, the standard mouse data
// format, non-exclusive and background on the saver window (not the GL child), so the mouse is
// read whether or not the saver is in front and the system keeps its own use of it.
//
// Under Wine the first movement read after each Acquire is not a movement but the cursor's
// position on the screen. A first non-zero reading that lands on the cursor's position (within
// kCursorEchoSlack pixels on each axis) therefore counts as no movement; on Windows a first
// movement that happens to equal the cursor's coordinates is one frame of input lost, and no
// more.
#pragma once

#include "common/win32/windows_api.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0500
#endif
#include <dinput.h>

#include "camera/mouse_device.h"

using DirectInputCreateFunction = HRESULT(WINAPI*)(HINSTANCE, DWORD, LPDIRECTINPUTA*, LPUNKNOWN);

constexpr DWORD kDirectInputVersion = 0x0500;
constexpr DWORD kMouseCooperation = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;  // 10
constexpr LONG kCursorEchoSlack = 16;

// The cursor's position in screen coordinates; false when it cannot be read.
using CursorPositionFunction = bool (*)(POINT* position);

class DirectInputMouse : public MouseDevice {
 public:
  // instance: the module's instance handle. cooperativeWindow: where the saver window's handle
  // will be when the mouse is opened. create and cursor stand in for DirectInputCreateA and
  // GetCursorPos in tests.
  DirectInputMouse(HINSTANCE instance, const HWND* cooperativeWindow,
                   DirectInputCreateFunction create = DirectInputCreateA,
                   CursorPositionFunction cursor = nullptr);
  ~DirectInputMouse() override { Release(); }

  bool CreateInput() override;
  bool CreateDevice() override;
  bool SetDataFormat() override;
  bool SetCooperativeLevel() override;
  bool Acquire() override;
  MouseReadResult ReadState(MouseState* state) override;
  void Release() override;

 private:
  HINSTANCE instance_;
  const HWND* window_;
  DirectInputCreateFunction create_;
  CursorPositionFunction cursor_;
  LPDIRECTINPUTA directInput_ = nullptr;
  LPDIRECTINPUTDEVICEA device_ = nullptr;
  bool awaitingFirstMovement_ = false;  // since the last Acquire
};
