// The one on-screen notice (picture captions, picture and mouse errors): its characters start as
// flickering random glyphs, resolve one by one into the real text, hold, then dissolve.
//
// Opacities run at 0.5 a second from a random start of -4.49..-2.50, so a character appears 5.0
// to 8.98 s after the start and resolves (shows its real character) 2 s later, if the hold lasts
// that long. Once holdTime has run out every character fades at the same rate, an unresolved one
// still flickering, and the message ends on the first frame on which none is above 0. Time is
// the unclamped frameElapsed, and it runs only while the overlay pass runs.
#pragma once

#include <cstdint>

#include "common/vec3.h"

constexpr int kDecodingTextCapacity = 60;
constexpr int kDecodingMaxLength = 55;  // shown characters kept from a started text

struct DecodingMessage {
  Vec3 color;                               // r, g, b 0..1
  char text[kDecodingTextCapacity] = {};    // shown characters 32..127, no terminator
  float alpha[kDecodingTextCapacity] = {};  // below 0 invisible, 1 or more resolved
  int32_t length = 0;                       // 0..55; entries beyond it are stale
  float glyphSize = 0.0f;                   // overlay-screen units
  bool active = false;
  float holdTime = 0.0f;  // seconds left to hold; below 0 dissolving
};

extern DecodingMessage& gDecodingMessage;  // the running scene's (a member of gScene, host/scene.h)

// Replaces whatever message is showing (there is no queue). text is NUL-terminated, read as the
// glyph text reads it (overlay/glyph_text.h: a UTF-8 sequence or a byte outside 32..127 becomes
// one '?'); at most its first 55 shown characters are kept, and each kept one draws one random
// number for its starting opacity, in order. Null counts as empty. holdTime in seconds.
void StartDecodingMessage(const char* text, Vec3 color, float holdTime, float glyphSize);

// One frame of the message without drawing it: holdTime and the opacities move by elapsed
// seconds, shown[0..length-1] receives the character to draw for each place (the real one once
// resolved, else a fresh random character, one random number each, in order), and the message
// goes inactive when it has finished. Does nothing, and fills nothing, while inactive.
// shown must hold kDecodingTextCapacity characters.
void AdvanceDecodingMessage(double elapsed, char* shown);

// Advances the message by elapsed seconds (frameElapsed) and draws it centred on the model-view
// origin (the overlay pass puts that at (512, 90)). Ends with lighting enabled, blending disabled
// and the colour opaque white. Nothing at all happens while the message is inactive.
void DrawDecodingMessage(double elapsed);
