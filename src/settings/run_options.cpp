#include "settings/run_options.h"

RunOptions RunOptionsFrom(const SaverSettings& stored) {
  RunOptions options;
  options.mouseControl = stored.mouseControl != 0;
  options.threeDPics = stored.threeDPics != 0;
  options.codeRotation = stored.codeRotation != 0;
  options.wantPics = stored.wantPics != 0;
  options.showMyPics = stored.showMyPics != 0;
  return options;
}

void StartRunOptions(const SaverSettings& stored) { gRunOptions = RunOptionsFrom(stored); }

void SwitchOffForRun(bool RunOptions::*option) { gRunOptions.*option = false; }
