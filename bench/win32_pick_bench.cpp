// The pick of a picture file from a folder of 10,000 through the Windows file search (run under
// Wine: scripts/wine-run build/windows/bench/win32_pick_bench.exe): the pick as it is, one walk
// of the folder, and as it was, three counts and a walk of the drawn kind. The same draws go to
// both, and each pair must name the same file. Wall-clock milliseconds, the median of N picks
// after one that fills the caches.
//
//   win32_pick_bench [--picks N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/platform.h"
#include "common/random.h"
#include "common/win32/windows_api.h"
#include "host/win32/system_services.h"
#include "pictures/picture_source.h"

namespace {

double NowMs() {
  LARGE_INTEGER frequency, count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The pick before the one walk, kept here to be timed against it.
bool PickByFourSearches(const std::string& folder, std::string* out) {
  const char* kinds[] = {"*.jpg", "*.gif", "*.bmp"};
  int counts[3];
  int total = 0;
  for (int k = 0; k < 3; ++k) {
    counts[k] = static_cast<int>(gPlatform.files->FindFiles(folder, kinds[k]).size());
    total += counts[k];
  }
  if (total < 1) return false;
  int d = Random() % total;
  for (int k = 0; k < 3; ++k) {
    if (d < counts[k]) return FindPictureFile(folder, out, kinds[k], d);
    d -= counts[k];
  }
  return false;
}

struct Mix {
  const char* what;
  int jpg, gif, bmp, other;
};

void MeasurePicks(const Mix& mix, int picks) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "sorvane-picks-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> made;
  const auto make = [&](int n, const char* extension) {
    for (int i = 0; i < n; ++i) {
      char name[40];
      std::snprintf(name, sizeof(name), "IMG_%05d%s", static_cast<int>(made.size()), extension);
      made.push_back(folder + name);
      HANDLE file = CreateFileA(made.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD written = 0;
      WriteFile(file, "x", 1, &written, nullptr);
      CloseHandle(file);
    }
  };
  make(mix.jpg, ".jpg");
  make(mix.gif, ".gif");
  make(mix.bmp, ".bmp");
  make(mix.other, ".txt");

  std::string name, before;
  PickRandomPictureFile(folder, &name);
  std::vector<double> now, three, then;
  int differ = 0;
  for (int i = 0; i < picks; ++i) {
    const RandomGenerator draw = gRandom;
    double t0 = NowMs();
    PickRandomPictureFile(folder, &name);
    now.push_back(NowMs() - t0);
    // The interface's default: one search per kind, each keeping its names.
    t0 = NowMs();
    gPlatform.files->FileSystem::FindFilesByPattern(folder, {"*.jpg", "*.gif", "*.bmp"});
    three.push_back(NowMs() - t0);
    gRandom = draw;
    t0 = NowMs();
    PickByFourSearches(folder, &before);
    then.push_back(NowMs() - t0);
    if (name != before) ++differ;
  }
  std::printf(
      "%-36s median of %d, ms: one walk %6.1f, three searches %6.1f, four searches (before)"
      " %6.1f; %d picks differ\n",
      mix.what, picks, Median(now), Median(three), Median(then), differ);
  for (const std::string& path : made) DeleteFileA(path.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int picks = 21;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--picks") == 0 && i + 1 < argc) {
      picks = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--picks N]\n", argv[0]);
      return 2;
    }
  }
  Win32FileSystem files;
  gPlatform.files = &files;
  SeedRandom(1);
  const Mix mixes[] = {
      {"10,000 .jpg", 10000, 0, 0, 0},
      {"4,000 .jpg, 3,000 .gif, 3,000 .bmp", 4000, 3000, 3000, 0},
      {"1,000 .jpg, 9,000 .txt", 1000, 0, 0, 9000},
  };
  for (const Mix& mix : mixes) MeasurePicks(mix, picks);
  gPlatform = Platform{};
  return 0;
}
