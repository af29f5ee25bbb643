// power_notice: stands in for the system's power-setting notices, which Wine never sends. Finds
// the running full-screen saver's window, writes a POWERBROADCAST_SETTING into the saver's
// process (a notice's lParam points into its receiver's memory) and sends the window
// WM_POWERBROADCAST / PBT_POWERSETTINGCHANGE with it. Prints what the window answered.
//
//   power_notice.exe source|saver|display <DWORD value>
//     source: 0 mains, 1 battery, 2 a short-term source; saver: battery saver 0 off, 1 on;
//     display: 0 off, 1 on, 2 dimmed
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "print_line.h"

namespace {

// Battery saver's setting, which mingw-w64's headers lack (its documented value).
constexpr GUID kPowerSavingStatus = {
    0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};

bool SettingNamed(const char* name, GUID* setting) {
  if (std::strcmp(name, "source") == 0) {
    *setting = GUID_ACDC_POWER_SOURCE;
  } else if (std::strcmp(name, "saver") == 0) {
    *setting = kPowerSavingStatus;
  } else if (std::strcmp(name, "display") == 0) {
    *setting = GUID_CONSOLE_DISPLAY_STATE;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  GUID setting;
  if (argc != 3 || !SettingNamed(argv[1], &setting)) {
    Print("usage: power_notice source|saver|display <value>");
    return 2;
  }
  const DWORD value = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
  HWND window = FindWindowA("WindowsScreenSaverClass", nullptr);
  if (window == nullptr) {
    Print("no saver window");
    return 3;
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) {
    Print("cannot open the saver's process");
    return 4;
  }
  // The notice's layout: the GUID, the data's length, the data.
  unsigned char notice[sizeof(GUID) + 2 * sizeof(DWORD)];
  const DWORD length = sizeof(DWORD);
  std::memcpy(notice, &setting, sizeof(GUID));
  std::memcpy(notice + sizeof(GUID), &length, sizeof(length));
  std::memcpy(notice + sizeof(GUID) + sizeof(DWORD), &value, sizeof(value));
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof(notice), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  int result = 5;
  if (remote != nullptr && WriteProcessMemory(process, remote, notice, sizeof(notice), nullptr)) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                            reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &answer)) {
      Print("answered " + std::to_string(answer));
      result = 0;
    } else {
      Print("no answer (error " + std::to_string(GetLastError()) + ")");
    }
  } else {
    Print("cannot write the notice into the saver's process");
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return result;
}
