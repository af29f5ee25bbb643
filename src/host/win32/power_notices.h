// What the Windows saver tells the core of the power and the display (host/saver_core.h's
// SetSaverPower): the power source and battery saver from GetSystemPowerStatus at the start and
// from the system's power-setting notices after it, the console display's state from those
// notices, and the refresh rate of the monitor the first scene is on.
//
// The saver holds no power request of its own (no SetThreadExecutionState, no power requests):
// the display and the machine sleep when the user's power plan says so, and while the display is
// off the saver draws nothing.
#pragma once

#ifndef _WIN32
#error "host/win32/power_notices.h is for the Windows program only"
#endif

#include "common/win32/windows_api.h"
#include "host/frame_rate.h"

// The settings noticed: GUID_ACDC_POWER_SOURCE (a DWORD of SYSTEM_POWER_CONDITION: 0 mains,
// 1 battery, 2 a short-term source such as a UPS) and GUID_CONSOLE_DISPLAY_STATE (a DWORD of
// MONITOR_DISPLAY_STATE: 0 off, 1 on, 2 dimmed) from mingw-w64's libuuid, and battery saver's
// GUID_POWER_SAVING_STATUS (a DWORD, non-zero: on), which its headers lack, from its documented
// value {E00958C0-C213-4ACE-AC77-FECCED2EEEA5}.
constexpr GUID kPowerSavingStatusGuid = {
    0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};

// The facts apart, since two of them (battery, battery saver) make the one power source.
struct PowerFacts {
  bool onBattery = false;
  bool batterySaver = false;
  bool displayOn = true;
  int refreshHz = 0;  // 0: not known
};

// Battery saver wins over the bare battery (the core limits both alike); either over mains.
SaverPower SaverPowerOf(const PowerFacts& facts);

// GetSystemPowerStatus's answer: on battery only when ACLineStatus says offline (0), not when it
// is unknown (255); battery saver from bit 1 of SystemStatusFlag. The display and refresh rate
// are left as they are.
void ApplyPowerStatus(const SYSTEM_POWER_STATUS& status, PowerFacts* facts);

// One PBT_POWERSETTINGCHANGE notice: the power source (a short-term source counts as battery),
// battery saver (non-zero: on) or the display (dimmed counts as on). False, with facts
// untouched, for any other setting or data shorter than a DWORD.
bool ApplyPowerSetting(const POWERBROADCAST_SETTING& setting, PowerFacts* facts);

// A display mode's dmDisplayFrequency in frames a second: 0 and 1 stand for the hardware's
// default, which is not known.
int RefreshRateOfMode(DWORD displayFrequency);

// Reads the power status and the refresh rate of the monitor firstChild is on (the nearest one),
// tells the core, and registers window for the three notices. Kept until StopPowerNotices.
void StartPowerNotices(HWND window, HWND firstChild);
// The refresh rate again (a display change), told to the core when it changed.
void FollowRefreshRate(HWND firstChild);
// WM_POWERBROADCAST's PBT_POWERSETTINGCHANGE (lParam a POWERBROADCAST_SETTING): the core told of
// any change. The display turning off stops the frame timer and gives the fine timer ticks back;
// turning on restarts both.
void FollowPowerSetting(LPARAM setting);
// Unregisters the notices; safe without a start.
void StopPowerNotices();
