// The switches a run actually uses, beside the stored record. gSettings stays exactly what the
// store loaded (and what the dialog saves); a run may switch some options off for itself, and
// only here: "Mouse Control" when the mouse cannot be initialised or in 2D mode or the preview,
// "3D Pics" and "Code Rotation" in 2D mode, "Show My Pics" when the folder is missing or empty,
// "Software Renderer Savings" and "Reduced Rain Resolution" when the GL draws on a graphics
// processor.
// One switch goes the other way: "Calm" comes on for a run whose system asks for less motion.
// Every reader of these switches reads gRunOptions; the functions below are its only writers,
// so whoever changes a switch asks for it here.
#pragma once

#include "settings/saver_settings.h"

struct RunOptions {
  bool mouseControl = false;
  bool threeDPics = false;
  bool codeRotation = false;
  bool wantPics = false;
  bool showMyPics = false;
  bool calm = false;  // "Calm", or the system asks for less motion
  // "Software Renderer Savings" and "Reduced Rain Resolution", switched off for a run whose GL is
  // not a software renderer.
  bool softwareSavings = false;
  bool reducedRain = false;
};

extern RunOptions& gRunOptions;  // process-wide (a member of gProcess, host/saver_records.h)

// The switches as the stored record has them, before the run changes any.
RunOptions RunOptionsFrom(const SaverSettings& stored);

// A run's start: gRunOptions as the stored record has them, with "Show My Pics" off when its
// folder is missing or holds no pictures now (CheckPictureFolder).
void StartRunOptions(const SaverSettings& stored);

// Turns one switch off for the rest of the run (e.g. &RunOptions::mouseControl); nothing is saved.
void SwitchOffForRun(bool RunOptions::*option);

// The system asks for less motion: the run is calm whatever "Calm" says; nothing is saved.
void CalmForRun();
