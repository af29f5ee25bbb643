#include "settings/run_options.h"

#include "settings/settings_store.h"

RunOptions RunOptionsFrom(const SaverSettings& stored) {
  RunOptions options;
  options.mouseControl = stored.mouseControl != 0;
  options.threeDPics = stored.threeDPics != 0;
  options.codeRotation = stored.codeRotation != 0;
  options.wantPics = stored.wantPics != 0;
  options.showMyPics = stored.showMyPics != 0;
  options.calm = stored.calm != 0;
  options.softwareSavings = stored.softwareSavings != 0;
  options.reducedRain = stored.reducedRain != 0;
  return options;
}

void StartRunOptions(const SaverSettings& stored) {
  gRunOptions = RunOptionsFrom(stored);
  // A folder missing or empty now (an unplugged drive) leaves this run the built-in pictures;
  // the stored flag stays for the next start.
  if (gRunOptions.showMyPics &&
      CheckPictureFolder(stored.picturePath) != PictureFolderState::HasPictures) {
    SwitchOffForRun(&RunOptions::showMyPics);
  }
}

void SwitchOffForRun(bool RunOptions::*option) { gRunOptions.*option = false; }

void CalmForRun() { gRunOptions.calm = true; }
