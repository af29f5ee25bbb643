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

namespace {

void WriteAndClose(HANDLE file, const std::vector<uint8_t>& bytes) {
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

void TempFolder::AddFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  WriteAndClose(CreateFileA((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
                bytes);
}

void TempFolder::AddFileW(const std::wstring& name, const std::vector<uint8_t>& bytes) const {
  // The long form, so that a name past MAX_PATH can be made too.
  std::wstring path = L"\\\\?\\";
  for (char c : path_) path.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  path += name;
  WriteAndClose(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
                bytes);
}

void TempFolder::AddFolder(const std::string& name) const {
  CreateDirectoryA((path_ + name).c_str(), nullptr);
}
