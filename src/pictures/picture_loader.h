// Folder pictures picked, read and decoded away from the frame thread, so that a folder whose
// file system hangs (a network share gone quiet) stalls neither a frame nor the exit.
//
// A load runs on a detached thread of its own and hands its result back through a small slot
// guarded by a mutex, which the frame thread polls without waiting. The thread is given only
// owned copies and the slot, which it co-owns: the frame side may give up on it at any time
// (Abandon, or dropping the last FolderPictureLoad), and a thread still inside a system call
// then finds nothing it touches gone when it returns. It reaches the file system and the
// decoder through gPlatform, whose adapters live until the program's end; after it is
// abandoned it stops before the next of them, and the process's end ends it where it waits.
#pragma once

#include <memory>
#include <string>

#include "common/platform.h"  // DecodedPicture

struct FolderPictureRequest {
  std::string folder;        // the picture folder, ending with its separator
  std::string previousName;  // what the name stays when the folder holds no picture
  // The pick's random draw (0..32767), made beforehand on the frame thread; below 0: drawn
  // from the scene's generator when the pick needs one (a load on the frame thread only).
  int draw = -1;
};

struct FolderPicture {
  std::string fileName;                     // the picked file's bare name, extension included
  std::unique_ptr<DecodedPicture> picture;  // null: it could not be read or decoded
};

// The load done here and now, on the calling thread.
FolderPicture LoadFolderPictureNow(const FolderPictureRequest& request);

struct FolderPictureSlot;

// One load on a thread of its own. Dropping the last owner abandons it.
class FolderPictureLoad {
 public:
  // Null when no thread can be started.
  static std::shared_ptr<FolderPictureLoad> Start(FolderPictureRequest request);
  explicit FolderPictureLoad(std::shared_ptr<FolderPictureSlot> slot);
  ~FolderPictureLoad();
  FolderPictureLoad(const FolderPictureLoad&) = delete;
  FolderPictureLoad& operator=(const FolderPictureLoad&) = delete;

  // Never waits: true once the thread has finished, with its result moved into out (the
  // first time; an abandoned load hands back no picture).
  bool Take(FolderPicture* out);
  // The thread has finished: nothing of this load runs any more.
  bool Finished();
  // The result is no longer wanted: the thread stops at its next step and keeps nothing.
  void Abandon();

 private:
  std::shared_ptr<FolderPictureSlot> slot_;
};
