#include "win32/win32_fixture.h"

#include <shellapi.h>

TempFolder::TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // A unique name from the system, made a folder in place of the file it creates.
  char name[MAX_PATH];
  GetTempFileNameA(base, "sv", 0, name);
  DeleteFileA(name);
  CreateDirectoryA(name, nullptr);
  path_ = std::string(name) + "\\";
}

TempFolder::~TempFolder() {
  // SHFileOperation wants a double-zero-terminated list and no trailing backslash.
  std::string from = path_.substr(0, path_.size() - 1);
  from.push_back('\0');
  SHFILEOPSTRUCTA operation;
  ZeroMemory(&operation, sizeof(operation));
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NO_UI;
  SHFileOperationA(&operation);
}

void TempFolder::AddFile(const std::string& name) const {
  HANDLE file = CreateFileA((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void TempFolder::AddFolder(const std::string& name) const {
  CreateDirectoryA((path_ + name).c_str(), nullptr);
}
