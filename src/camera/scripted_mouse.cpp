#include "camera/scripted_mouse.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

// A whole word as a decimal integer.
bool ParseInteger(const std::string& word, int64_t* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(word.c_str(), &end, 10);
  return *end == '\0';
}

bool InCountRange(int64_t v) { return v >= -1000000 && v <= 1000000; }

// "FRAME[-LAST] DX DY [WHEEL [BUTTONS]]", already split into words.
bool ParseMovement(const std::vector<std::string>& words, MouseScriptLine* out) {
  if (words.size() < 3 || words.size() > 5) return false;
  const size_t dash = words[0].find('-', 1);
  if (!ParseInteger(words[0].substr(0, dash), &out->first)) return false;
  out->last = out->first;
  if (dash != std::string::npos && !ParseInteger(words[0].substr(dash + 1), &out->last)) {
    return false;
  }
  int64_t numbers[4] = {0, 0, 0, 0};  // dx, dy, wheel, buttons
  for (size_t i = 1; i < words.size(); ++i) {
    if (!ParseInteger(words[i], &numbers[i - 1])) return false;
  }
  if (out->first < 1 || out->last < out->first || !InCountRange(numbers[0]) ||
      !InCountRange(numbers[1]) || !InCountRange(numbers[2]) || numbers[3] < 0 || numbers[3] > 7) {
    return false;
  }
  out->reading.x = static_cast<int32_t>(numbers[0]);
  out->reading.y = static_cast<int32_t>(numbers[1]);
  out->reading.wheel = static_cast<int32_t>(numbers[2]);
  for (int i = 0; i < 3; ++i) out->reading.buttons[i] = (numbers[3] >> i) & 1 ? 0x80 : 0;
  return true;
}

bool KnownStep(const std::string& step) {
  const char* steps[] = {"input", "device", "format", "cooperation", "acquire", "read"};
  for (const char* s : steps) {
    if (step == s) return true;
  }
  return false;
}

}  // namespace

bool ParseMouseScript(const std::string& text, MouseScript* script, std::string* error) {
  *script = MouseScript{};
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream split(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; split >> word;) words.push_back(word);
    if (words.empty()) continue;
    bool ok = false;
    if (words[0] == "fail") {
      ok = words.size() == 2 && KnownStep(words[1]);
      if (ok) script->failingStep = words[1];
    } else if (words[0] == "lose") {
      ok =
          words.size() == 2 && ParseInteger(words[1], &script->lostFrame) && script->lostFrame >= 1;
    } else {
      MouseScriptLine movement;
      ok = ParseMovement(words, &movement);
      if (ok) script->lines.push_back(movement);
    }
    if (!ok) {
      *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  return true;
}

ScriptedMouse::ScriptedMouse(MouseScript script, const int64_t* frame)
    : script_(std::move(script)), frame_(frame) {}

bool ScriptedMouse::Acquire() { return Passes("acquire") && !Lost(); }

MouseReadResult ScriptedMouse::ReadState(MouseState* state) {
  const bool first = firstRead_;
  firstRead_ = false;
  if (first && !Passes("read")) return MouseReadResult::Failed;
  if (Lost()) return MouseReadResult::InputLost;
  MouseState reading;
  for (const MouseScriptLine& line : script_.lines) {
    if (*frame_ < line.first || *frame_ > line.last) continue;
    reading.x += line.reading.x;
    reading.y += line.reading.y;
    reading.wheel += line.reading.wheel;
    for (int i = 0; i < 4; ++i) reading.buttons[i] |= line.reading.buttons[i];
  }
  *state = reading;
  return MouseReadResult::Read;
}
