// Flashes in a sequence of frames, measured the way the photosensitivity guidelines measure them,
// so that a test can hold the saver's pictures to their limits.
//
// Every pixel's relative luminance is taken from its sRGB bytes (made linear, then 0.2126 R +
// 0.7152 G + 0.0722 B, 0..1). A pixel makes a transition when its luminance swings by 0.1 or
// more from its last turning point and the darker end of the swing is below 0.8; a slow fade is
// one transition, however many frames it takes, and a pixel's transitions alternate in direction.
// A red transition is the same on the value (R - G - B) x 320 of the linear channels (negative
// counts as 0), by more than 20, with a saturated red (R / (R + G + B) at least 0.8) at one end.
//
// A frame's transitions in one direction count only when they cover a quarter of a 10 degree
// field or more: a window of 682 x 512 pixels of a 1024 x 768 frame, at any position (a quarter
// of it is the guidelines' 341 x 256), scaled to the frame's size. Pixels scattered far apart
// therefore count less than the same number close together. The frame-level transitions are
// then kept only where they oppose the one before (a rise after a rise is the same rise
// spreading), and a flash is a pair of them.
//
// The guidelines allow at most 3 flashes (6 opposing transitions) in any one second and no red
// flash at all.
#pragma once

#include <cstdint>
#include <vector>

struct FlashReport {
  int frames = 0;
  int transitions = 0;              // opposing general transitions over the whole sequence
  int mostTransitionsInSecond = 0;  // in any window of one second
  int redTransitions = 0;
  int mostRedTransitionsInSecond = 0;
  double worstSecondStart = 0.0;  // seconds from the first frame, of the general count's window

  int MostFlashesInSecond() const { return mostTransitionsInSecond / 2; }
  int RedFlashes() const { return mostRedTransitionsInSecond / 2; }
  // More than 6 opposing transitions in a second fail, as does any red flash.
  bool WithinLimits() const { return mostTransitionsInSecond <= 6 && RedFlashes() == 0; }
};

class FlashAnalysis {
 public:
  // Frames of width x height pixels taken framesPerSecond times a second.
  FlashAnalysis(int width, int height, double framesPerSecond);

  // One frame: width x height RGBA pixels, 4 bytes each (the fourth not read), any row order.
  void AddFrame(const uint8_t* rgba);
  void AddFrame(const std::vector<uint8_t>& rgba) { AddFrame(rgba.data()); }

  FlashReport Report() const;

  // The size of the 10 degree field at this frame size, pixels; a quarter of its area is the
  // least that counts.
  int FieldWidth() const { return fieldWidth_; }
  int FieldHeight() const { return fieldHeight_; }

  // One pixel's swing: where it started, how far it has gone, which way.
  struct Swing {
    float start = 0.0f;
    float extreme = 0.0f;
    int8_t direction = 0;     // 0 before the first swing of the threshold's size
    bool counted = false;     // this swing already made its transition
    bool startRed = false;    // saturated red at the start (red swings only)
    bool extremeRed = false;  // and at the extreme
  };

 private:
  struct Event {
    int frame;
    int direction;
  };

  bool CoversField(const std::vector<uint8_t>& mask);
  static void Note(std::vector<Event>* events, int frame, bool up, bool down);
  static int MostInSecond(const std::vector<Event>& events, double framesPerSecond, int* bestFrame);

  int width_;
  int height_;
  double framesPerSecond_;
  int fieldWidth_;
  int fieldHeight_;
  int frames_ = 0;
  std::vector<Swing> luminance_;
  std::vector<Swing> red_;
  std::vector<uint8_t> masks_[4];  // general up, down; red up, down
  std::vector<int32_t> sums_;      // the summed-area table of one mask
  std::vector<Event> general_;
  std::vector<Event> redEvents_;
};
