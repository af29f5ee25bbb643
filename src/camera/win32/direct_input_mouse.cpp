#include "camera/win32/direct_input_mouse.h"

#include <cstdlib>
#include <cstring>

namespace {

bool SystemCursorPosition(POINT* position) { return GetCursorPos(position) != 0; }

}  // namespace

DirectInputMouse::DirectInputMouse(HINSTANCE instance, const HWND* cooperativeWindow,
                                   DirectInputCreateFunction create, CursorPositionFunction cursor)
    : instance_(instance),
      window_(cooperativeWindow),
      create_(create),
      cursor_(cursor != nullptr ? cursor : SystemCursorPosition) {}

bool DirectInputMouse::CreateInput() {
  return SUCCEEDED(create_(instance_, kDirectInputVersion, &directInput_, nullptr)) &&
         directInput_ != nullptr;
}

bool DirectInputMouse::CreateDevice() {
  return directInput_ != nullptr &&
         SUCCEEDED(directInput_->CreateDevice(GUID_SysMouse, &device_, nullptr)) &&
         device_ != nullptr;
}

bool DirectInputMouse::SetDataFormat() {
  return device_ != nullptr && SUCCEEDED(device_->SetDataFormat(&c_dfDIMouse));
}

bool DirectInputMouse::SetCooperativeLevel() {
  return device_ != nullptr && window_ != nullptr &&
         SUCCEEDED(device_->SetCooperativeLevel(*window_, kMouseCooperation));
}

bool DirectInputMouse::Acquire() {
  if (device_ == nullptr || FAILED(device_->Acquire())) return false;
  awaitingFirstMovement_ = true;
  return true;
}

MouseReadResult DirectInputMouse::ReadState(MouseState* state) {
  if (device_ == nullptr) return MouseReadResult::Failed;
  DIMOUSESTATE reading;
  static_assert(sizeof(reading) == sizeof(MouseState), "DIMOUSESTATE is 16 bytes");
  const HRESULT result = device_->GetDeviceState(sizeof(reading), &reading);
  // Not acquired needs the same cure as lost: acquiring again.
  if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) return MouseReadResult::InputLost;
  if (FAILED(result)) return MouseReadResult::Failed;

  if (awaitingFirstMovement_ && (reading.lX != 0 || reading.lY != 0)) {
    awaitingFirstMovement_ = false;
    POINT cursor;
    if (cursor_(&cursor) && std::labs(reading.lX - cursor.x) <= kCursorEchoSlack &&
        std::labs(reading.lY - cursor.y) <= kCursorEchoSlack) {
      reading.lX = 0;  // the cursor's position, not a movement
      reading.lY = 0;
    }
  }
  state->x = reading.lX;
  state->y = reading.lY;
  state->wheel = reading.lZ;
  std::memcpy(state->buttons, reading.rgbButtons, sizeof(state->buttons));
  return MouseReadResult::Read;
}

void DirectInputMouse::Release() {
  if (device_ != nullptr) {
    device_->Unacquire();
    device_->Release();
    device_ = nullptr;
  }
  if (directInput_ != nullptr) {
    directInput_->Release();
    directInput_ = nullptr;
  }
  awaitingFirstMovement_ = false;
}
