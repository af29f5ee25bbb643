#include "host/win32/power_notices.h"

#include <cstring>

#include "host/saver_core.h"
#include "host/win32/frame_pump.h"
#include "host/win32/gl_surface.h"
#include "host/win32/saver_window.h"
#include "host/win32/timer_resolution.h"

namespace {

const GUID* const kNoticeGuids[] = {&GUID_ACDC_POWER_SOURCE, &kPowerSavingStatusGuid,
                                    &GUID_CONSOLE_DISPLAY_STATE};
constexpr int kNoticeCount = sizeof(kNoticeGuids) / sizeof(kNoticeGuids[0]);

struct PowerNotices {
  PowerFacts facts;
  HPOWERNOTIFY handles[kNoticeCount] = {};
};

PowerNotices gPowerNotices;

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The refresh rate of the monitor window is on: its device's current mode. Without the
// multi-monitor calls, the primary display's.
int RefreshRateOfWindow(HWND window) {
  DEVMODEW mode;
  ZeroMemory(&mode, sizeof(mode));
  mode.dmSize = sizeof(mode);
  const wchar_t* device = nullptr;
  wchar_t name[CCHDEVICENAME] = {};
  MONITORINFOEXA info;
  ZeroMemory(&info, sizeof(info));
  info.cbSize = sizeof(info);
  // The preview plans its one child without the monitors, so the calls may not be looked up yet.
  if (!gMultiMonitor.lookedUp) LookUpMultiMonitorApi(GetModuleHandleA("user32.dll"));
  if (gMultiMonitor.available && window != nullptr &&
      gMultiMonitor.getMonitorInfo(
          gMultiMonitor.monitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info) &&
      MultiByteToWideChar(CP_ACP, 0, info.szDevice, -1, name, CCHDEVICENAME) > 0) {
    device = name;
  }
  if (!EnumDisplaySettingsW(device, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  return RefreshRateOfMode(mode.dmDisplayFrequency);
}

void TellCore() { SetSaverPower(SaverPowerOf(gPowerNotices.facts)); }

}  // namespace

SaverPower SaverPowerOf(const PowerFacts& facts) {
  SaverPower power;
  power.source = facts.batterySaver ? PowerSource::BatterySaver
                 : facts.onBattery  ? PowerSource::Battery
                                    : PowerSource::Mains;
  power.displayOn = facts.displayOn;
  power.refreshHz = facts.refreshHz;
  return power;
}

void ApplyPowerStatus(const SYSTEM_POWER_STATUS& status, PowerFacts* facts) {
  facts->onBattery = status.ACLineStatus == 0;
  // mingw-w64 still names SystemStatusFlag by its old name.
  facts->batterySaver = (status.Reserved1 & SYSTEM_STATUS_FLAG_POWER_SAVING_ON) != 0;
}

bool ApplyPowerSetting(const POWERBROADCAST_SETTING& setting, PowerFacts* facts) {
  if (setting.DataLength < sizeof(DWORD)) return false;
  DWORD value;
  std::memcpy(&value, setting.Data, sizeof(value));
  if (SameGuid(setting.PowerSetting, GUID_ACDC_POWER_SOURCE)) {
    facts->onBattery = value != 0;  // PoDc, and PoHot: a UPS runs down as a battery does
  } else if (SameGuid(setting.PowerSetting, kPowerSavingStatusGuid)) {
    facts->batterySaver = value != 0;
  } else if (SameGuid(setting.PowerSetting, GUID_CONSOLE_DISPLAY_STATE)) {
    facts->displayOn = value != 0;  // a dimmed display is still seen
  } else {
    return false;
  }
  return true;
}

int RefreshRateOfMode(DWORD displayFrequency) {
  return displayFrequency > 1 ? static_cast<int>(displayFrequency) : 0;
}

void StartPowerNotices(HWND window, HWND firstChild) {
  PowerNotices& n = gPowerNotices;
  n.facts = PowerFacts{};
  SYSTEM_POWER_STATUS status;
  if (GetSystemPowerStatus(&status)) ApplyPowerStatus(status, &n.facts);
  n.facts.refreshHz = RefreshRateOfWindow(firstChild);
  TellCore();
  // Each registration is answered at once with the setting's current value.
  for (int i = 0; i < kNoticeCount; ++i) {
    n.handles[i] =
        RegisterPowerSettingNotification(window, kNoticeGuids[i], DEVICE_NOTIFY_WINDOW_HANDLE);
  }
}

void FollowRefreshRate(HWND firstChild) {
  const int hz = RefreshRateOfWindow(firstChild);
  if (hz == gPowerNotices.facts.refreshHz) return;
  gPowerNotices.facts.refreshHz = hz;
  TellCore();
}

void FollowPowerSetting(LPARAM setting) {
  if (setting == 0) return;
  PowerFacts& facts = gPowerNotices.facts;
  const bool wasOn = facts.displayOn;
  if (!ApplyPowerSetting(*reinterpret_cast<const POWERBROADCAST_SETTING*>(setting), &facts)) {
    return;
  }
  TellCore();
  // Before the saver window is fully made, or after it went, there are no frames to pace.
  if (facts.displayOn == wasOn || !gGlSurface.framesReady) return;
  // Nothing is drawn while the display is off, so nothing needs the 33 ms timer's wake-ups or
  // the fine ticks, which cost power of their own.
  if (facts.displayOn) {
    RaiseTimerResolution();
    ResumeFrameTimer();
  } else {
    PauseFrameTimer();
    RestoreTimerResolution();
  }
}

void StopPowerNotices() {
  PowerNotices& n = gPowerNotices;
  for (HPOWERNOTIFY& handle : n.handles) {
    if (handle != nullptr) UnregisterPowerSettingNotification(handle);
    handle = nullptr;
  }
}
