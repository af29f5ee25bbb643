#include "pictures/picture_loader.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "common/random.h"
#include "pictures/picture_source.h"

struct FolderPictureSlot {
  std::mutex mutex;
  bool abandoned = false;
  bool finished = false;
  FolderPicture result;
};

namespace {

bool Abandoned(FolderPictureSlot& slot) {
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.abandoned;
}

// The steps of a load; `wanted` is asked before each step that may wait on the file system
// or decode.
template <typename Wanted>
FolderPicture LoadFolderPicture(const FolderPictureRequest& request, Wanted wanted) {
  FolderPicture result;
  result.fileName = request.previousName;
  const int drawn = request.draw;
  if (drawn >= 0) {
    PickPictureFile(
        request.folder, [drawn] { return drawn; }, &result.fileName);
  } else {
    PickRandomPictureFile(request.folder, &result.fileName);
  }
  std::vector<uint8_t> bytes;
  if (!wanted() || !ReadPictureFileBytes(request.folder + result.fileName, &bytes)) {
    return result;
  }
  if (wanted()) result.picture = DecodePictureFileBytes(bytes);
  return result;
}

void RunFolderPictureLoad(const std::shared_ptr<FolderPictureSlot>& slot,
                          const FolderPictureRequest& request) {
  FolderPicture result = LoadFolderPicture(request, [&slot] { return !Abandoned(*slot); });
  std::lock_guard<std::mutex> lock(slot->mutex);
  // An abandoned result is dropped here, on this thread, after the lock is let go.
  if (!slot->abandoned) std::swap(slot->result, result);
  slot->finished = true;
}

}  // namespace

FolderPicture LoadFolderPictureNow(const FolderPictureRequest& request) {
  return LoadFolderPicture(request, [] { return true; });
}

std::shared_ptr<FolderPictureLoad> FolderPictureLoad::Start(FolderPictureRequest request) {
  auto slot = std::make_shared<FolderPictureSlot>();
  try {
    std::thread worker(RunFolderPictureLoad, slot, std::move(request));
    // Never joined: a thread stuck in the file system must not hold the exit.
    worker.detach();
  } catch (const std::system_error&) { return nullptr; }
  return std::make_shared<FolderPictureLoad>(std::move(slot));
}

FolderPictureLoad::FolderPictureLoad(std::shared_ptr<FolderPictureSlot> slot)
    : slot_(std::move(slot)) {}

FolderPictureLoad::~FolderPictureLoad() { Abandon(); }

bool FolderPictureLoad::Take(FolderPicture* out) {
  std::lock_guard<std::mutex> lock(slot_->mutex);
  if (!slot_->finished) return false;
  *out = std::move(slot_->result);
  slot_->result = FolderPicture{};
  return true;
}

bool FolderPictureLoad::Finished() {
  std::lock_guard<std::mutex> lock(slot_->mutex);
  return slot_->finished;
}

void FolderPictureLoad::Abandon() {
  std::lock_guard<std::mutex> lock(slot_->mutex);
  slot_->abandoned = true;
}
