#include "common/gl_extensions.h"

#include <cstdio>
#include <cstring>

bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[length] == '\0' || p[length] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

bool OffersMirroredRepeat(const char* version, const char* extensions) {
  int major = 0;
  int minor = 0;
  if (version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
      (major > 1 || (major == 1 && minor >= 4))) {
    return true;
  }
  return HasExtension(extensions, "GL_ARB_texture_mirrored_repeat") ||
         HasExtension(extensions, "GL_IBM_texture_mirrored_repeat");
}
