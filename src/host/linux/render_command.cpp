#include "host/linux/render_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/calendar_days.h"
#include "common/gl.h"
#include "host/linux/offscreen_surface.h"
#include "host/linux/system_services.h"
#include "host/saver_core.h"
#include "settings/linux/posix_files.h"

namespace {

// The offscreen surface has one buffer: a swap only has to finish the drawing.
class OffscreenSwap : public GlSurfaceOps {
 public:
  void SwapBuffers() override { glFinish(); }
};

int64_t EpochOfLocalFields(const CalendarTime& t) {
  struct tm local;
  std::memset(&local, 0, sizeof(local));
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;
  const time_t seconds = mktime(&local);
  if (seconds != static_cast<time_t>(-1)) return static_cast<int64_t>(seconds);
  // Out of the system's range: count the fields as universal time.
  const int64_t days = DayNumber(t.year, t.month, t.day) - DayNumber(1970, 0, 1);
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// The mouse script's file, parsed; false after saying what is wrong.
bool ReadMouseScript(const std::string& path, MouseScript* script) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    std::fprintf(stderr, "sorvane3d: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  std::string error;
  if (!ParseMouseScript(text, script, &error)) {
    std::fprintf(stderr, "sorvane3d: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

ScriptedTicks::ScriptedTicks(double step) : step_(step), frequency_(1000000000), wholeTicks_(false) {
  const double perSecond = 1.0 / step;
  const double rounded = std::round(perSecond);
  if (rounded >= 1.0 && rounded <= 1e9 && std::fabs(perSecond - rounded) < 1e-9 * rounded) {
    frequency_ = static_cast<int64_t>(rounded);
    wholeTicks_ = true;
  }
}

bool ScriptedTicks::QueryFrequency(int64_t* ticksPerSecond) {
  *ticksPerSecond = frequency_;
  return true;
}

int64_t ScriptedTicks::ReadCounter() {
  if (wholeTicks_) return frame;
  return std::llround(static_cast<double>(frame) * step_ * 1e9);
}

uint32_t ScriptedTicks::ReadMilliseconds() {
  return static_cast<uint32_t>(std::llround(static_cast<double>(frame) * step_ * 1000.0));
}

CalendarTime AdvanceCalendar(const CalendarTime& start, int64_t milliseconds) {
  const int64_t startMs = (static_cast<int64_t>(start.hour) * 3600 + start.minute * 60 +
                           start.second) * 1000 + start.millisecond;
  const int64_t total = startMs + milliseconds;
  const int64_t dayMs = 86400000;
  int64_t dayNumber = DayNumber(start.year, start.month, start.day) + total / dayMs;
  int64_t inDay = total % dayMs;

  int64_t year = start.year;
  while (DayNumber(year + 1, 0, 1) <= dayNumber) ++year;
  int yearDay = static_cast<int>(dayNumber - DayNumber(year, 0, 1));
  CalendarTime t;
  t.year = static_cast<int>(year);
  t.yearDay = yearDay;
  int month = 0;
  while (yearDay >= DaysInMonth(year, month)) yearDay -= DaysInMonth(year, month++);
  t.month = month;
  t.day = yearDay + 1;
  t.hour = static_cast<int>(inDay / 3600000);
  inDay %= 3600000;
  t.minute = static_cast<int>(inDay / 60000);
  inDay %= 60000;
  t.second = static_cast<int>(inDay / 1000);
  t.millisecond = static_cast<int>(inDay % 1000);
  t.epochSeconds = start.epochSeconds + (startMs % 1000 + milliseconds) / 1000;
  return t;
}

ScriptedCalendar::ScriptedCalendar(const CalendarTime& start, double step,
                                   const ScriptedTicks* ticks)
    : start_(start), step_(step), ticks_(ticks) {
  start_.epochSeconds = EpochOfLocalFields(start);
}

CalendarTime ScriptedCalendar::Now() {
  const int64_t ms = std::llround(static_cast<double>(ticks_->frame) * step_ * 1000.0);
  return AdvanceCalendar(start_, ms);
}

bool RenderFrames(const RenderOptions& options, const FrameSink& sink, std::string* error) {
  gEventLoop.quitRequested = false;
  gEventLoop.quitCode = 0;

  CalendarTime start = options.startTime;
  if (!options.hasStartTime) {
    start = gPlatform.calendar != nullptr ? gPlatform.calendar->Now() : CalendarTime{};
    start.millisecond = 0;
  }
  ScriptedTicks ticks(options.step);
  ScriptedCalendar calendar(start, options.step, &ticks);
  OffscreenSwap swap;
  const Platform saved = gPlatform;
  gPlatform.ticks = &ticks;
  gPlatform.calendar = &calendar;
  gPlatform.surface = &swap;
  ScriptedMouse mouse(options.mouse, &ticks.frame);
  gPlatform.mouse = &mouse;

  LoadSaverSettings();
  OffscreenSurface* surface = CreateOffscreenSurface(options.width, options.height);
  if (surface == nullptr) {
    *error = "Mesa's offscreen library (OSMesa) could not make an OpenGL context";
    gPlatform = saved;
    return false;
  }
  SaverStart saver;
  saver.drawingArea = DrawingArea{0, 0, options.width, options.height};
  saver.seed = options.seed;
  saver.showFrameRate = options.showFps;
  StartSaver(saver);

  bool ok = true;
  for (int f = 1; f <= options.frames && ok; ++f) {
    ticks.frame = f;
    RunSaverFrame();
    if (f % options.every == 0 &&
        !sink(f, options.width, options.height, ReadOffscreenPixels(surface))) {
      *error = "frame " + std::to_string(f) + " could not be kept";
      ok = false;
    } else if (gEventLoop.stopSignal != 0) {
      *error = "stopped by a signal at frame " + std::to_string(f);
      ok = false;
    } else if (gEventLoop.quitRequested && f < options.frames) {
      *error = "the saver quit at frame " + std::to_string(f);
      ok = false;
    }
  }
  StopSaver();
  DestroyOffscreenSurface(surface);
  gPlatform = saved;
  return ok;
}

int RunRenderCommand(const RenderOptions& options) {
  // The settings may change the current directory (the picture folder): fix the folder first.
  std::string folder = options.directory;
  if (folder[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
      std::fprintf(stderr, "sorvane3d: cannot read the current directory: %s\n",
                   std::strerror(errno));
      return 1;
    }
    folder = std::string(cwd) + "/" + folder;
  }
  if (!MakeFolders(folder, 0755)) {
    std::fprintf(stderr, "sorvane3d: cannot make the folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  RenderOptions run = options;
  if (!run.mouseScript.empty() && !ReadMouseScript(run.mouseScript, &run.mouse)) return 2;
  std::string error;
  const FrameSink writePng = [&](int frame, int width, int height,
                                 const std::vector<uint8_t>& rgba) {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
    if (WritePng(folder + name, width, height, rgba)) return true;
    std::fprintf(stderr, "sorvane3d: cannot write %s%s\n", folder.c_str(), name);
    return false;
  };
  if (!RenderFrames(run, writePng, &error)) {
    std::fprintf(stderr, "sorvane3d: rendering failed: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
