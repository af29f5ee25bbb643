// Every process-wide record the core reaches, back to its state at program start, so that one
// process can start the saver afresh again and again (render tests, the rain benchmark). gPlatform
// is not touched. Call it only when the saver has been stopped or never started: the blocks and
// GL names the records held are forgotten, not released.
#pragma once

void ResetSaverRecords();
