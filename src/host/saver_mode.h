// The screen-saver modes, chosen by the first letter of the command line after blanks, '-' and
// '/', in either case: s full screen; c the settings dialog (owner: the decimal handle after
// ':', else the foreground window); p or l preview into the window whose decimal handle follows
// after blanks; a the password dialog; nothing at all, the dialog without an owner.
#pragma once

#include <cstdint>

enum class SaverMode : uint8_t { FullScreen, Configure, Preview, ChangePassword, Invalid };
enum class DialogOwner : uint8_t { None, Foreground, Given };

struct SaverCommand {
  SaverMode mode = SaverMode::Invalid;
  DialogOwner owner = DialogOwner::None;  // Configure only
  uint64_t window = 0;                    // Configure with Given owner, Preview
  bool hasWindow = false;                 // a handle was given (Preview: false means exit -1)
};

// The command line after the program name.
SaverCommand ParseSaverCommand(const char* arguments);

// Exit codes shared by both programs.
constexpr int kExitOk = 0;
constexpr int kExitCreateFailed = 1;
constexpr int kExitBadMode = -1;
