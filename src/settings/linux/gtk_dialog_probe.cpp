#include "settings/linux/gtk_dialog_probe.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "settings/config_dialog.h"

namespace {

constexpr const char* kProbeVariable = "SORVANE3D_DIALOG_PROBE";

std::string ColourText(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof(text), "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string Field(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string DialogProbePath() {
  const char* probe = std::getenv(kProbeVariable);
  return probe != nullptr ? probe : "";
}

void WriteDialogProbe(const std::string& path, const std::vector<DialogWidgetState>& controls,
                      const SaverSettings& settings, const std::vector<DialogMessage>& messages) {
  std::string text;
  for (const DialogWidgetState& s : controls) {
    const DialogControl* control = FindDialogControl(s.id);
    char numbers[160];
    std::snprintf(numbers, sizeof(numbers), "%d\t%s\t%d\t%d\t", s.id, s.kind.c_str(),
                  s.sensitive ? 1 : 0, s.active ? 1 : 0);
    text += numbers;
    if (control != nullptr && control->kind == DialogControlKind::ColourSwatch) {
      text += ColourText(SwatchColour(settings, s.id));
    } else if (control != nullptr && control->kind == DialogControlKind::ScrollBar) {
      text += std::to_string(static_cast<long>(std::lround(s.value)));
    } else {
      text += "-";
    }
    std::snprintf(numbers, sizeof(numbers), "\t%d\t%d\t%d\t%d\t", s.x, s.y, s.width, s.height);
    text += numbers + Field(s.label) + "\t" + Field(s.text) + "\t";
    text += s.mnemonic.empty() ? "-" : Field(s.mnemonic);
    std::snprintf(numbers, sizeof(numbers), "\t%d\t%d\t%d\n", s.focused ? 1 : 0, s.minimumWidth,
                  s.minimumHeight);
    text += numbers;
  }
  for (const DialogMessage& message : messages) {
    text += "message\t" + Field(message.caption) + "\t" + Field(message.text) + "\t" +
            (message.icon.empty() ? "-" : Field(message.icon)) + "\n";
  }
  const std::string temporary = path + ".new";
  if (g_file_set_contents(temporary.c_str(), text.data(), static_cast<gssize>(text.size()),
                          nullptr)) {
    std::rename(temporary.c_str(), path.c_str());
  }
}
