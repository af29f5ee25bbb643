// What pictures cost a frame, drawn offscreen through OSMesa with the real decoders: an ordinary
// frame, a frame with a show's picture strands, and the frame that decodes, renders and starts
// sampling the next picture, from the built-in set and from a folder of large, odd and broken
// files; then the decoding of each folder file alone; then the pick of a file from a folder of
// 10,000, on a tmpfs and on the disk. Wall-clock milliseconds (each frame ended by glFinish), and
// the process's peak memory. --picks-only runs the picks alone.
//
//   picture_bench [--frames N] [--picks N] [--picks-only]
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_platform.h"
#include "common/frame_times.h"
#include "common/gl.h"
#include "common/platform.h"
#include "host/frame_driver.h"
#include "host/linux/offscreen_surface.h"
#include "host/linux/system_services.h"
#include "host/saver_core.h"
#include "host/saver_records.h"
#include "pictures/picture_cycle.h"
#include "pictures/picture_source.h"
#include "rain/strand_field.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"
#include "support/fakes.h"
#include "support/picture_fixtures.h"

namespace {

double Now() { return Seconds(CLOCK_MONOTONIC); }

struct Bench {
  LinuxServices services;
  FakeTicks ticks;  // one tick a microsecond, moved by hand
  FinishingSurface surface;
  OffscreenSurface* offscreen = nullptr;
};

// Milliseconds of one frame.
double Frame(Bench& b, double step) {
  b.ticks.counter += static_cast<int64_t>(step * 1e6 + 0.5);
  const double t0 = Now();
  RunSaverFrame();
  return (Now() - t0) * 1e3;
}

// The saver started at 1280 x 720 with 1500 strands and run to full strength. False, saying
// why, when there is no offscreen surface or the saver does not start.
bool Start(Bench& b, bool pictures, const std::string& folder) {
  b.offscreen = CreateOffscreenSurface(1280, 720);
  if (b.offscreen == nullptr) {
    std::printf("no offscreen surface\n");
    return false;
  }
  InstallLinuxServices(&b.services, nullptr);
  gPlatform.ticks = &b.ticks;
  gPlatform.surface = &b.surface;
  ResetSaverRecords();
  gSettings.numLines = 1500;
  gSettings.showCountdown = 0;
  gSettings.showClock = 0;
  gSettings.codeRotation = 0;
  gSettings.wantPics = pictures;
  gSettings.showMyPics = !folder.empty();
  gSettings.showOnlyMyPics = !folder.empty();
  gSettings.picturePath = folder;
  gRunOptions = RunOptionsFrom(gSettings);
  b.ticks.counter = 0;
  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, 1280, 720};
  start.seed = 1;
  if (!StartSaver(start)) {
    std::printf("the saver did not start\n");
    DestroyOffscreenSurface(b.offscreen);
    gPlatform = Platform{};
    return false;
  }
  while (!gFrameDriver.startupFinished) Frame(b, 0.1);
  while (gFrameTimes.sceneTime < 10.0) Frame(b, 0.1);
  return true;
}

void Stop(Bench& b) {
  StopSaver();
  DestroyOffscreenSurface(b.offscreen);
  gPlatform = Platform{};
}

struct Figures {
  double mean = 0, worst = 0;
};
Figures Frames(Bench& b, int n) {
  Figures f;
  for (int i = 0; i < n; ++i) {
    const double ms = Frame(b, 1.0 / 30.0);
    f.mean += ms / n;
    f.worst = std::max(f.worst, ms);
  }
  return f;
}

// The frame on which a show has ended with no picture strand left: it chooses, decodes and
// renders the next picture and samples its first row.
double ChoosingFrame(Bench& b) {
  ReleasePictureGrid();
  gPictureCycle.showing = false;
  gField.pictureStrandsAlive = false;
  gPictureCycle.timer = -31.0f;
  gRunOptions.showMyPics = gSettings.showMyPics != 0;  // a failed file switched it off
  for (CodeStrand* s = gField.strands; s != gField.strands + gField.strandCount; ++s) {
    s->inPicture = 0;
  }
  return Frame(b, 1.0 / 30.0);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A photograph-like JPEG: smooth colours with fine noise, so it compresses as photographs do.
void WriteLargeJpeg(const std::string& path, int width, int height) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  guint8* pixels = gdk_pixbuf_get_pixels(p);
  const int stride = gdk_pixbuf_get_rowstride(p);
  uint32_t noise = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      guint8* px = pixels + y * stride + x * 3;
      px[0] = static_cast<guint8>(x * 255 / width + (noise >> 28));
      px[1] = static_cast<guint8>(y * 255 / height + (noise >> 27 & 15));
      px[2] = static_cast<guint8>(((x + y) & 255) / 2 + (noise >> 26 & 15));
    }
  }
  gdk_pixbuf_save(p, path.c_str(), "jpeg", nullptr, "quality", "90", nullptr);
  g_object_unref(p);
}

const char* FileSystemName(const std::string& folder) {
  struct statfs info;
  if (statfs(folder.c_str(), &info) != 0) return "?";
  switch (static_cast<uint64_t>(info.f_type)) {
    case 0x01021994:
      return "tmpfs";
    case 0xEF53:
      return "ext4";
    case 0x794C7630:
      return "overlay";
    case 0x9123683E:
      return "btrfs";
    case 0x58465342:
      return "xfs";
  }
  return "other";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The pick the cycle makes before each folder picture, from a fresh folder of 10,000 JPEG names
// (one byte each: only their names are read) under parent, repeated; the search alone besides.
// The first pick fills the kernel's caches and is not counted.
void MeasurePicks(const std::string& parent, int picks) {
  char pattern[] = "sorvane-picks-XXXXXX";
  std::string folder = parent + "/" + pattern;
  if (mkdtemp(folder.data()) == nullptr) {
    std::printf("picks under %s: no folder\n", parent.c_str());
    return;
  }
  constexpr int kFiles = 10000;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "/IMG_%05d.jpg", i);
    std::ofstream(folder + name) << 'x';
  }
  LinuxServices services;
  InstallLinuxServices(&services, nullptr);
  ResetSaverRecords();
  const std::string text = folder + "/";
  std::string name;
  PickRandomPictureFile(text, &name);
  std::vector<double> pick, search;
  for (int i = 0; i < picks; ++i) {
    double t0 = Now();
    PickRandomPictureFile(text, &name);
    pick.push_back((Now() - t0) * 1e3);
    t0 = Now();
    const size_t found = services.files.FindFiles(text, "*.jpg").size();
    search.push_back((Now() - t0) * 1e3);
    if (found != kFiles) std::printf("  (found %zu files, not %d)\n", found, kFiles);
  }
  std::printf("pick from %d files on %-7s (%s)  median of %d: pick %6.2f ms, one search %6.2f ms\n",
              kFiles, FileSystemName(folder), parent.c_str(), picks, Median(pick), Median(search));
  gPlatform = Platform{};
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60;
  int picks = 51;
  bool picksOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--picks") == 0 && i + 1 < argc) {
      picks = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--picks-only") == 0) {
      picksOnly = true;
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--picks N] [--picks-only]\n", argv[0]);
      return 2;
    }
  }
  if (picksOnly) {
    MeasurePicks("/dev/shm", picks);
    MeasurePicks("/var/tmp", picks);
    return 0;
  }
  char pattern[] = "/tmp/sorvane-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string root = pattern;
  struct FolderFile {
    const char* what;
    std::string name;
  };
  std::vector<FolderFile> files = {
      {"JPEG 4000 x 3000", "photo.jpg"},
      {"JPEG 1920 x 1080", "screen.jpg"},
      {"BMP 1920 x 1080, 24-bit", "screen.bmp"},
      {"GIF 600 x 400, 8 frames", "anim.gif"},
      {"JPEG declaring 30000 x 30000", "huge.jpg"},
      {"truncated JPEG 4000 x 3000", "cut.jpg"},
      {"BMP 800 x 600 with scrambled pixels", "bad.bmp"},
  };
  for (const FolderFile& f : files) std::filesystem::create_directory(root + "/" + f.name + ".d");
  const auto folderOf = [&](const FolderFile& f) { return root + "/" + f.name + ".d/"; };
  WriteLargeJpeg(folderOf(files[0]) + files[0].name, 4000, 3000);
  WriteLargeJpeg(folderOf(files[1]) + files[1].name, 1920, 1080);
  WriteFile(folderOf(files[2]) + files[2].name, QuadrantBmp24(1920, 1080));
  WriteFile(folderOf(files[3]) + files[3].name, QuadrantGif(600, 400, 8, false));
  WriteFile(folderOf(files[4]) + files[4].name,
            WithJpegSize(ReadFixture("quadrants.jpg"), 30000, 30000));
  {
    std::ifstream in(folderOf(files[0]) + files[0].name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    WriteFile(folderOf(files[5]) + files[5].name, Truncated(bytes, bytes.size() / 3));
  }
  WriteFile(folderOf(files[6]) + files[6].name, Scrambled(QuadrantBmp24(800, 600), 60));

  Bench b;
  std::printf("pictures: 1280x720, 1500 strands, %d measured frames a run (ms, wall clock)\n",
              frames);
  if (!Start(b, false, "")) return 1;
  const Figures plain = Frames(b, frames);
  std::printf("%-44s  mean %7.2f  worst %7.2f\n", "ordinary frame (pictures off)", plain.mean,
              plain.worst);
  Stop(b);

  if (!Start(b, true, "")) return 1;
  while (gFrameTimes.sceneTime < 40.0) Frame(b, 0.1);
  int pictureStrands = 0;
  for (int i = 0; i < gField.strandCount; ++i) pictureStrands += gField.strands[i].inPicture;
  const Figures shown = Frames(b, frames);
  std::printf("%-44s  mean %7.2f  worst %7.2f  (%d picture strands)\n",
              "frame of a show, built-in picture", shown.mean, shown.worst, pictureStrands);
  double choosing = 0;
  for (int i = 0; i < 10; ++i) choosing = std::max(choosing, ChoosingFrame(b));
  std::printf("%-44s  worst of 10 %7.2f\n", "frame choosing a built-in picture", choosing);
  Stop(b);

  for (const FolderFile& f : files) {
    if (!Start(b, true, folderOf(f))) return 1;
    double worst = 0;
    bool loaded = true;
    for (int i = 0; i < 5; ++i) {
      worst = std::max(worst, ChoosingFrame(b));
      loaded = loaded && gRunOptions.showMyPics;
    }
    std::printf("%-44s  worst of 5  %7.2f  %s\n", (std::string("frame choosing ") + f.what).c_str(),
                worst, loaded ? "shown" : "refused: \"Error loading picture file!\"");
    Stop(b);
  }
  // The decoder alone on the large JPEG: at its full size, and reduced as folder pictures are.
  {
    std::ifstream in(folderOf(files[0]) + files[0].name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    for (int32_t reduced : {0, 2 * kFolderPictureSide}) {
      const double t0 = Now();
      std::unique_ptr<DecodedPicture> p =
          b.services.pictures.Decode(bytes.data(), bytes.size(), reduced);
      std::vector<uint8_t> bgrx(300 * 225 * 4);
      if (p) p->Render(300, 225, bgrx.data());
      std::printf("decode and render JPEG 4000 x 3000 (%.1f MB), %-13s %7.2f ms\n",
                  bytes.size() / 1e6, reduced ? "reduced:" : "full size:", (Now() - t0) * 1e3);
    }
  }
  std::filesystem::remove_all(root);
  MeasurePicks("/dev/shm", picks);
  MeasurePicks("/var/tmp", picks);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
