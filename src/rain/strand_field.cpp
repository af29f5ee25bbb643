/*
 * Runs the rain's strands in the records of gField, which the drawing code reads later. SetUpRain
 * allocates the arrays and gives every strand its first life, and UpdateField then moves the field
 * on by one frame. Each frame it settles the shared state first (strand ramp, picture cycle,
 * drift), takes one StrandStep snapshot of it, passes that to UpdateStrand for each strand in play
 * and sorts last, by the new distances. A strand that has left the view or the box is respawned in
 * its own record, so strand indices stay valid and only drawOrder is rearranged.
 */
#include "rain/strand_field.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "camera/camera_rig.h"
#include "camera/mouse_rotation.h"
#include "common/frame_times.h"
#include "common/random.h"
#include "common/report_error.h"
#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "rain/frustum.h"
#include "rain/textures.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

namespace {

constexpr int kVerticesPerGlyph = 4;

// Nulling the pointers lets this run again or on an empty field, since delete[] ignores null. The
// zero strandCount stops every loop over strands, and the zero activeCount restarts the ramp.
void ReleaseArrays(StrandField& f) {
  delete[] f.strands;
  delete[] f.drawOrder;
  delete[] f.vertices;
  delete[] f.quadIndices;
  f.strands = nullptr;
  f.quadIndices = nullptr;
  f.drawOrder = nullptr;
  f.vertices = nullptr;
  f.strandCount = 0;
  f.vertexCapacity = 0;
  f.vertexCount = 0;
  f.activeCount = 0.0f;
}

// Nearer first for a NaN distance, so that the order stays a total one and qsort stays sound.
float SortKey(float distanceSq) { return std::isnan(distanceSq) ? -1.0f : distanceSq; }

// a and b point to draw-order entries, which are strand indices, not to strands. The signs are
// reversed so that qsort puts the largest distance first.
int CompareDistance(const void* a, const void* b) {
  const float da = SortKey(gField.strands[*static_cast<const int32_t*>(a)].distanceSq);
  const float db = SortKey(gField.strands[*static_cast<const int32_t*>(b)].distanceSq);
  if (da > db) return -1;
  if (da < db) return 1;
  return 0;
}

// Writes one new glyph below the old leading glyph: everything moves up one slot.
void ShiftInGlyph(CodeStrand* s, const RainGlyphSet* glyphs) {
  // Runs from the top down so that each slot is read before it is overwritten; upwards, slot 0
  // would be copied into all of them. The topmost glyph drops off.
  for (int slot = s->glyphCount - 1; slot >= 1; --slot) {
    s->glyphs[slot] = s->glyphs[slot - 1];
    s->flicker[slot] = s->flicker[slot - 1];
    s->mirrored[slot] = s->mirrored[slot - 1];
  }
  s->glyphs[0] = RandomGlyph(glyphs);
  s->flicker[0] = (Random() % 5 == 2) ? 1 : 0;
  s->mirrored[0] = (Random() % 2 != 0) ? 1 : 0;
}

}  // namespace

// Columns stand 2 * glyphSize apart, so the layout is about 28 units wide at any size. glyphSize
// must be above 0 and at most 14, or SpawnStrand has no column to choose from.
int StrandColumnCount(float glyphSize) { return static_cast<int>((0.25 / glyphSize) * 56); }
int StrandColumnHalf(float glyphSize) { return static_cast<int>((0.25 / glyphSize) * 28); }

float DistanceSq(Vec3 a, Vec3 b) {
  const Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z};
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

StrandStep GatherStrandStep() {
  const SaverSettings& settings = gSettings;
  StrandStep step;
  step.dt = gFrameTimes.frameStep;
  step.glyphSize = static_cast<float>(ValueInRange(settings, &SaverSettings::glyphSize) / 100.0);
  step.fallSpeed = ValueInRange(settings, &SaverSettings::fallSpeed);
  step.forwardSpeed = ValueInRange(settings, &SaverSettings::forwardSpeed);
  step.twoDMode = settings.twoDMode != 0;
  step.forwardMotion = settings.forwardMotion != 0;
  step.sidewaysMotion = settings.sidewaysMotion != 0;
  step.codeRotation = gRunOptions.codeRotation;
  step.threeDPics = gRunOptions.threeDPics;
  step.pictureShowing = gPictureCycle.showing;
  step.calm = gRunOptions.calm;
  step.driftVelocity = gField.driftVelocity;
  step.eye = gCamera.eye;
  step.frustum = &gFrustum;
  step.glyphs = &gTextures.glyphSet;
  return step;
}

void SpawnStrand(CodeStrand* s, const StrandStep& step) {
  s->glyphSize = step.glyphSize;
  s->glyphCount = Random() % 30 + 10;
  s->visibleCount = 1;
  s->scroll = 0.0f;
  s->inPicture = step.pictureShowing ? 1 : 0;

  Vec3& p = s->position;
  // z is drawn before x, and both even when the snapped layout below replaces them. Reordering or
  // skipping a draw changes every later one.
  p.z = static_cast<float>((Random() % 5000 - 2500) / 100.0);
  p.x = static_cast<float>((Random() % 5000 - 2500) / 100.0);
  p.y = kBoxHalfSize;

  if (s->inPicture || step.twoDMode) {
    const int columns = StrandColumnCount(s->glyphSize);
    const int half = StrandColumnHalf(s->glyphSize);
    const int k = Random() % columns;
    // With glyphSize 0.2, k is 0..68 and half is 34, so x runs from -13.6 to 13.6 in steps of 0.4.
    // VisitStrand divides x by the same pitch to find the picture column.
    p.x = static_cast<float>(static_cast<double>(k - half) * s->glyphSize * 2.0);
    p.z = 0.0f;
  }
  if (s->inPicture || step.twoDMode || !step.codeRotation) {
    p = SolvePlane(*step.frustum, kTopPlane, p.x, p.y, p.z);
  }
  // Above the box, or no height at all when the top plane is degenerate: the top of the box.
  if (p.y > kBoxHalfSize || !std::isfinite(p.y)) p.y = kBoxHalfSize;

  // A step.fallSpeed of 10 gives 0..39, so 2.0 to 5.9 units a second.
  s->fallSpeed = static_cast<float>((Random() % (step.fallSpeed + 30)) / 10.0 + 2.0);

  for (int i = 0; i < s->glyphCount; ++i) {
    s->glyphs[i] = RandomGlyph(step.glyphs);
    s->flicker[i] = (Random() % 4 == 0) ? 1 : 0;
    s->mirrored[i] = (Random() % 2 != 0) ? 1 : 0;
  }
  s->fade2D = static_cast<float>((Random() % 90 + 10) / 100.0);
  // Comes after all changes to p, so that a strand respawned during an update is sorted by its new
  // place in the same frame.
  s->distanceSq = DistanceSq(p, step.eye);
}

void SpawnStrand(CodeStrand* s) { SpawnStrand(s, GatherStrandStep()); }

void UpdateStrand(CodeStrand* s, const StrandStep& step) {
  const double dt = step.dt;
  Vec3& p = s->position;

  // Calm slows the fall alone: the speeds drawn, and so the rain's random sequence, stay the same.
  const double fall = step.calm ? s->fallSpeed * kCalmFallShare : s->fallSpeed;
  p.y = static_cast<float>(p.y - fall * dt);
  if (!s->inPicture && !step.twoDMode && step.forwardMotion) {
    p.z = static_cast<float>(p.z + (step.forwardSpeed / 10.0) * dt);
  }
  if (step.sidewaysMotion) p.x = static_cast<float>(p.x + step.driftVelocity * dt);

  // y falls by as much as scroll rises, so glyphs already written stay at their height while the
  // base sinks away beneath them.
  s->scroll = static_cast<float>(s->scroll + fall * dt);
  const float pitch = 2.0f * s->glyphSize;
  if (s->scroll > pitch) {
    const float shifts = std::trunc(s->scroll / pitch);
    // A step never brings more than a few shifts; beyond a full strand they change nothing seen.
    const int n = shifts < 1000.0f ? static_cast<int>(shifts) : 1000;
    s->visibleCount += n;
    if (s->visibleCount > s->glyphCount) s->visibleCount = s->glyphCount;
    // With pitch 0.4, y 10 and scroll 0.5, slot 0 is at 10.5. One shift leaves scroll 0.1: the old
    // glyph, now in slot 1, is still at 10.5 and the new one is at 10.1.
    s->scroll -= n * pitch;
    for (int k = 0; k < n; ++k) ShiftInGlyph(s, step.glyphs);
  }

  // Wraps by the full box width, keeping the overshoot: 25.3 becomes -24.7.
  if (p.z > kBoxHalfSize) {
    p.z -= 50.0f;
  } else if (p.z < -kBoxHalfSize) {
    p.z += 50.0f;
  }
  if (p.x > kBoxHalfSize) p.x -= 50.0f;
  if (p.x < -kBoxHalfSize) p.x += 50.0f;

  s->distanceSq = DistanceSq(p, step.eye);

  // scroll is normally at most one pitch here, so this is no lower than the centre of the highest
  // visible glyph.
  const float top = static_cast<float>(p.y + s->visibleCount * 2.0 * s->glyphSize);
  const bool boxTest = step.codeRotation && !step.twoDMode &&
                       (!s->inPicture || !step.pictureShowing || step.threeDPics);
  bool respawn;
  // A NaN fails every comparison, so without this case the box test would never respawn the
  // strand.
  if (!std::isfinite(top)) {
    respawn = true;
  } else if (boxTest) {
    respawn = top < -kBoxHalfSize;
  } else {
    respawn = !SphereInsidePlane(*step.frustum, kBottomPlane, p.x, top, p.z, s->glyphSize);
  }
  if (respawn) SpawnStrand(s, step);
}

void UpdateStrand(CodeStrand* s) { UpdateStrand(s, GatherStrandStep()); }

void SortStrands() {
  const StrandField& f = gField;
  if (gSettings.twoDMode || f.strands == nullptr) return;
  // Rounds down, while the update and draw loops round up: at 7.5, eight strands are in play and
  // seven are sorted. The eighth entry still holds index 7 from SetUpRain, so the first eight
  // entries name exactly the strands in play.
  size_t n = static_cast<size_t>(f.activeCount);
  if (n > static_cast<size_t>(f.strandCount)) n = static_cast<size_t>(f.strandCount);
  std::qsort(f.drawOrder, n, sizeof(int32_t), CompareDistance);
}

void SetUpRain() {
  StrandField& f = gField;
  const SaverSettings& settings = gSettings;

  gTextures.glyphSet = ChooseGlyphSet(settings);
  LoadCodeGlyphs();
  f.normalColor = ColorFromBytes(settings.col1R, settings.col1G, settings.col1B);
  f.highlightColor = ColorFromBytes(settings.col2R, settings.col2G, settings.col2B);
  // Must come before GatherStrandStep below, which copies both switches into the step used for
  // spawning.
  if (settings.twoDMode) {
    SwitchOffForRun(&RunOptions::threeDPics);
    SwitchOffForRun(&RunOptions::codeRotation);
  }

  ReleaseArrays(f);
  f.driftVelocity = f.driftTarget = f.driftTimer = 0.0f;
  const int32_t count = ValueInRange(settings, &SaverSettings::numLines);
  f.strands = new (std::nothrow) CodeStrand[count]();
  if (f.strands == nullptr) {
    ReportError("Unable to allocate memory!");
    return;
  }
  f.drawOrder = new (std::nothrow) int32_t[count]();
  if (f.drawOrder == nullptr) {
    ReleaseArrays(f);
    ReportError("Unable to allocate memory!");
    return;
  }
  // Set only once both arrays exist, so a nonzero strandCount guarantees strands and drawOrder.
  f.strandCount = count;
  // The batched drawing's vertices; without them the rain is drawn glyph by glyph.
  const int32_t capacity = count * kMaxGlyphsPerStrand * kVerticesPerGlyph;
  f.vertices = new (std::nothrow) RainVertex[capacity];
  f.vertexCapacity = f.vertices != nullptr ? capacity : 0;
  const int32_t quads = f.vertexCapacity / kVerticesPerGlyph;
  f.quadIndices = quads > 0 ? new (std::nothrow) uint32_t[static_cast<size_t>(quads) * 6] : nullptr;
  for (int32_t q = 0; f.quadIndices != nullptr && q < quads; ++q) {
    // Quad 2 starts at vertex 8 and gets the indices 8 9 10 and 8 10 11.
    const uint32_t first = static_cast<uint32_t>(q) * kVerticesPerGlyph;
    const uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) f.quadIndices[q * 6 + k] = first + corners[k];
  }

  const StrandStep step = GatherStrandStep();
  for (int32_t i = 0; i < count; ++i) {
    SpawnStrand(&f.strands[i], step);
    // Overrides the height SpawnStrand may have taken from the top plane. distanceSq still belongs
    // to that height until UpdateStrand recomputes it, ahead of the first sort.
    f.strands[i].position.y = kBoxHalfSize;
    f.drawOrder[i] = i;
  }
  ChooseNextPicture(f.highlightColor);
  SamplePicture(true);
}

bool UpdateField() {
  StrandField& f = gField;
  const SaverSettings& settings = gSettings;
  const double dt = gFrameTimes.frameStep;

  const float target = static_cast<float>(f.strandCount);
  if (f.activeCount < target) {
    // All strands are in play after about ten seconds, whatever their number: 500 strands come in
    // at 50 a second.
    f.activeCount = static_cast<float>(f.activeCount + (f.strandCount / 10.0) * dt);
    if (f.activeCount > target) f.activeCount = target;
  }

  if (gRunOptions.wantPics) {
    PictureStep picture;
    picture.dt = dt;
    picture.sceneTime = gFrameTimes.sceneTime;
    picture.mouseActive = gMouseRotation.active;
    picture.strandsAlive = f.pictureStrandsAlive;
    picture.textColor = f.highlightColor;
    StepPictureCycle(picture);
  } else {
    gPictureCycle.timer = 20.0f;
  }

  if (settings.sidewaysMotion && !settings.twoDMode) {
    if (gPictureCycle.showing) {
      f.driftTarget = 0.0f;
    } else {
      f.driftTimer = static_cast<float>(f.driftTimer - dt);
      if (f.driftTimer < 0.0f) {
        f.driftTarget = static_cast<float>((Random() % 2000 - 1000) / 100.0);
        f.driftTimer = static_cast<float>((Random() % 500) / 100.0);
      }
    }
    // Closes the share dt of the gap: from 0 towards 5 with dt 0.1, the velocity is 0.5, then
    // 0.95. While a picture shows, the target is 0 and the drift dies away smoothly.
    f.driftVelocity = static_cast<float>(f.driftVelocity + (f.driftTarget - f.driftVelocity) * dt);
  }

  const StrandStep step = GatherStrandStep();
  bool alive = false;
  for (int32_t i = 0; i < f.strandCount && static_cast<float>(i) < f.activeCount; ++i) {
    UpdateStrand(&f.strands[i], step);
    // Read after the update, so a strand that has just respawned counts by its new life.
    if (f.strands[i].inPicture) alive = true;
  }
  f.pictureStrandsAlive = alive;

  SortStrands();
  if (gRunOptions.wantPics) SamplePicture(dt >= 0.095);
  return alive;
}

void FreeRain() {
  ReleaseCodeGlyphs();
  ReleasePictureGrid();
  ReleaseArrays(gField);
  ReleasePicture();
}
