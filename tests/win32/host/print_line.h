// A line on standard output for the test scripts, written straight to the handle and unbuffered,
// so that a script reading it sees each line at once, from a GUI program too.
#pragma once

#include <windows.h>

#include <string>

inline void Print(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}
