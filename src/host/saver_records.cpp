#include "host/saver_records.h"

#include "host/scene.h"

// Its settings start as DefaultSettings(), which reads the constant-initialised option table.
ProcessRecords gProcess;

SaverSettings& gSettings = gProcess.settings;
RunOptions& gRunOptions = gProcess.runOptions;
FrameClock& gFrameClock = gProcess.frameClock;
FramePacer& gFramePacer = gProcess.framePacer;
RatePolicy& gRatePolicy = gProcess.ratePolicy;
GlyphTextures& gTextures = gProcess.textures;
FontGlyphs& gFontGlyphs = gProcess.fontGlyphs;

void ResetSaverRecords() {
  gProcess = ProcessRecords{};
  StartRunOptions(gSettings);
  gScene = Scene{};
}
