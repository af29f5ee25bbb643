// installer_pages: clicks through the installer as a person would and prints what each page
// shows. Starts "<setup.exe>", and for each page the wizard shows, once it has settled, prints
//
//   page: <header title, or the page's own first text where the header is hidden>
//   next: <the text of the button that goes on>
//   option: [x] <text>       (each check box or radio button of the page; [ ] when clear)
//
// then presses that button once it has been enabled for a second (pages that go on by themselves
// are printed if they are seen). With --finish-options=CHECKED,... the finish page's check boxes
// are set to those (1 or 0, in order) before Finish is pressed. After the installer has ended it
// prints "exit code N" and, a few seconds later, "left: <title>" for every visible top-level window
// some other program left open (an error box, say).
//
//   installer_pages.exe <setup.exe> [--finish-options=1,0]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "print_line.h"

namespace {

constexpr int kNextButton = 1;
constexpr int kCancelButton = 2;
constexpr int kHeaderTitle = 1037;
constexpr DWORD kTimeoutMilliseconds = 60000;
constexpr DWORD kSettleMilliseconds = 400;
constexpr DWORD kSteadyMilliseconds = 1000;

std::string TextOf(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  char utf8[1024] = {};
  WideCharToMultiByte(CP_UTF8, 0, buffer, -1, utf8, sizeof(utf8), nullptr, nullptr);
  return utf8;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindProcessDialog(HWND window, LPARAM data) {
  Search* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window) && ClassOf(window) == "#32770") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The wizard's visible inner page: the child dialog of the installer's window.
HWND InnerPage(HWND wizard) {
  for (HWND child = FindWindowExA(wizard, nullptr, "#32770", nullptr); child != nullptr;
       child = FindWindowExA(wizard, child, "#32770", nullptr)) {
    if (IsWindowVisible(child)) return child;
  }
  return nullptr;
}

bool IsChoice(HWND control) {
  if (ClassOf(control) != "Button") return false;
  const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
         type == BS_AUTORADIOBUTTON;
}

struct PageControls {
  std::string firstText;
  std::vector<HWND> choices;
};

BOOL CALLBACK CollectControls(HWND control, LPARAM data) {
  PageControls* page = reinterpret_cast<PageControls*>(data);
  if (!IsWindowVisible(control)) return TRUE;
  if (IsChoice(control)) {
    page->choices.push_back(control);
  } else if (page->firstText.empty() && ClassOf(control) == "Static") {
    page->firstText = TextOf(control);
  }
  return TRUE;
}

PageControls ControlsOf(HWND page) {
  PageControls controls;
  EnumChildWindows(page, CollectControls, reinterpret_cast<LPARAM>(&controls));
  return controls;
}

void PrintPage(HWND wizard, HWND page) {
  const HWND header = GetDlgItem(wizard, kHeaderTitle);
  const PageControls controls = ControlsOf(page);
  const bool headerShown = header != nullptr && IsWindowVisible(header);
  Print("page: " + (headerShown ? TextOf(header) : controls.firstText));
  Print("next: " + TextOf(GetDlgItem(wizard, kNextButton)));
  for (HWND choice : controls.choices) {
    const bool checked = SendMessageA(choice, BM_GETCHECK, 0, 0) == BST_CHECKED;
    Print(std::string("option: ") + (checked ? "[x] " : "[ ] ") + TextOf(choice));
  }
}

bool IsFinishPage(HWND wizard) {
  // The finish page hides the header, and there is nothing left to cancel.
  const HWND header = GetDlgItem(wizard, kHeaderTitle);
  const HWND cancel = GetDlgItem(wizard, kCancelButton);
  return header != nullptr && !IsWindowVisible(header) && cancel != nullptr &&
         !IsWindowEnabled(cancel);
}

void SetFinishOptions(HWND page, const std::vector<int>& wanted) {
  const PageControls controls = ControlsOf(page);
  for (size_t i = 0; i < controls.choices.size() && i < wanted.size(); ++i) {
    const bool checked = SendMessageA(controls.choices[i], BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A click, as the user's: the page reads the boxes when Finish is pressed.
    if (checked != (wanted[i] != 0)) SendMessageA(controls.choices[i], BM_CLICK, 0, 0);
  }
}

struct Others {
  DWORD processId;
  std::vector<std::string> titles;
};

BOOL CALLBACK CollectOthers(HWND window, LPARAM data) {
  Others* others = reinterpret_cast<Others*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != others->processId && owner != GetCurrentProcessId() && IsWindowVisible(window)) {
    others->titles.push_back(TextOf(window) + " (" + ClassOf(window) + ")");
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Print("usage: installer_pages.exe <setup.exe> [--finish-options=1,0]");
    return 2;
  }
  std::vector<int> finishOptions;
  bool setFinishOptions = false;
  for (int i = 2; i < argc; ++i) {
    const char* prefix = "--finish-options=";
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) continue;
    setFinishOptions = true;
    for (const char* c = argv[i] + std::strlen(prefix); *c != '\0'; ++c) {
      if (*c == '0' || *c == '1') finishOptions.push_back(*c - '0');
    }
  }

  std::string command = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    Print("cannot start the installer: error " + std::to_string(GetLastError()));
    return 1;
  }

  HWND lastPage = nullptr;
  bool pressed = false;
  DWORD readySince = 0;
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    if (GetTickCount() - start > kTimeoutMilliseconds) {
      Print("timed out");
      TerminateProcess(process.hProcess, 1);
      return 1;
    }
    Search search = {process.dwProcessId, nullptr};
    EnumWindows(FindProcessDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) continue;
    const HWND page = InnerPage(search.found);
    if (page == nullptr) continue;
    if (page != lastPage) {
      // A new page: let it draw its texts and choices before reading them.
      Sleep(kSettleMilliseconds);
      if (InnerPage(search.found) != page) continue;
      PrintPage(search.found, page);
      lastPage = page;
      pressed = false;
      readySince = 0;
    }
    const HWND next = GetDlgItem(search.found, kNextButton);
    const bool ready = next != nullptr && IsWindowEnabled(next) && IsWindowVisible(next);
    if (!ready) readySince = 0;
    if (ready && readySince == 0) readySince = GetTickCount();
    // Pressed once it has stayed enabled for a while: the page that installs goes on by itself
    // when it is done, and a press meant for it would land on the next page.
    if (!pressed && ready && GetTickCount() - readySince >= kSteadyMilliseconds) {
      if (IsFinishPage(search.found) && setFinishOptions) SetFinishOptions(page, finishOptions);
      PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(kNextButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(next));
      pressed = true;
    }
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  Print("exit code " + std::to_string(exitCode));

  Sleep(3000);
  Others others = {process.dwProcessId, {}};
  EnumWindows(CollectOthers, reinterpret_cast<LPARAM>(&others));
  for (const std::string& title : others.titles) Print("left: " + title);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
