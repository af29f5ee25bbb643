/*
 * Turns INI text into settings and merges settings back into it, leaving foreign lines as they
 * were. ParseIniText splits the content into lines and marks which belong to the program's group;
 * IniTextValues takes the name and value pairs from them, and MakeIniReadKey serves those through
 * the SettingsKey interface. On the writing side, IniWriteKey gathers pairs in the form that
 * MergeIniValues fits into a parsed text. Lookup, merging and gathering all match names through
 * SameIniName, so they agree on what a duplicate is.
 */
#include "settings/ini_text.h"

#include <cstring>

#include "settings/saver_settings.h"

namespace {

constexpr const char* kGroupName = "Sorvane3D";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";  // UTF-8's, as editors write it
// The array above also holds a terminating zero, so its sizeof would be 4.
constexpr size_t kByteOrderMarkSize = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

class IniReadKey : public SettingsKey {
 public:
  explicit IniReadKey(std::vector<IniValue> values) : values_(std::move(values)) {}

  bool QueryDword(const char* name, uint32_t* value) override {
    const std::string* text = Find(name);
    return text != nullptr && ParseStoredNumber(*text, value);
  }
  bool QueryBytes(const char* name, char* buffer, uint32_t capacity, uint32_t* size) override {
    const std::string* text = Find(name);
    // The terminating zero counts: a 5-byte text needs a capacity of 6 and reports size 6. When it
    // does not fit, neither buffer nor size is touched.
    if (text == nullptr || text->size() + 1 > capacity) return false;
    std::memcpy(buffer, text->data(), text->size());
    buffer[text->size()] = '\0';
    *size = static_cast<uint32_t>(text->size() + 1);
    return true;
  }
  void WriteDword(const char*, uint32_t) override {}
  void WriteString(const char*, const char*) override {}
  bool Close(std::string*) override { return true; }

 private:
  const std::string* Find(const char* name) const {
    const std::string wanted = name;
    // Searched from the back, so the last of several duplicate lines wins.
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
      if (SameIniName(it->first, wanted)) return &it->second;
    }
    return nullptr;
  }

  std::vector<IniValue> values_;
};

}  // namespace

bool SameIniName(const std::string& a, const std::string& b) {
  // The size check keeps a name with a zero byte inside from matching the shorter name before that
  // byte, where a C string ends.
  return a.size() == b.size() && SameOptionName(a.c_str(), b.c_str());
}

IniText ParseIniText(const std::string& content, bool lastLineCut) {
  IniText file;
  bool inGroup = false;
  size_t start = 0;
  if (content.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0) {
    file.byteOrderMark = true;
    start = kByteOrderMarkSize;
  }
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) {
      // An unfinished line is dropped whole: "N=120" cut to "N=12" would otherwise pass for a
      // valid number.
      if (lastLineCut) break;
      end = content.size();
    }
    IniLine line;
    line.raw = content.substr(start, end - start);
    // The raw line keeps its CR so that a merge can write it back unchanged. The text must lose
    // it, or a header would not end in ']'.
    line.text = line.raw;
    while (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    start = end + 1;

    const std::string trimmed = Trim(line.text);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      line.isHeader = true;
      // The group's name compares like the names inside it, in either case.
      inGroup = SameIniName(Trim(trimmed.substr(1, trimmed.size() - 2)), kGroupName);
      line.opensGroup = inGroup;
    } else if (inGroup && !trimmed.empty() && trimmed[0] != '#' && trimmed[0] != ';') {
      const size_t equals = line.text.find('=');
      if (equals != std::string::npos) {
        line.name = Trim(line.text.substr(0, equals));
        // A value ends at a zero byte, as a registry text does; CRs just before that end are
        // as much no part of it as those before the LF.
        line.value = line.text.substr(equals + 1, line.text.find('\0', equals + 1) - equals - 1);
        while (!line.value.empty() && line.value.back() == '\r') line.value.pop_back();
        // A line such as "=5" has no name, so it counts as no setting and a merge keeps it as it
        // is.
        line.hasValue = !line.name.empty();
      }
    }
    line.inGroup = inGroup && !line.isHeader;
    file.lines.push_back(std::move(line));
  }
  return file;
}

std::vector<IniValue> IniTextValues(const IniText& text) {
  std::vector<IniValue> values;
  for (const IniLine& line : text.lines) {
    if (line.hasValue) values.emplace_back(line.name, line.value);
  }
  return values;
}

// A line whose name is in values is replaced where it stands; other lines are copied raw. With
// A=1, B=2, a=3 in the group and A=5, C=6 to write, the group becomes A=5, B=2, C=6.
std::string MergeIniValues(const IniText& text, const std::vector<IniValue>& values) {
  const std::vector<IniLine>& lines = text.lines;
  std::vector<bool> emitted(values.size(), false);
  std::string out = text.byteOrderMark ? kByteOrderMark : "";
  // The flags let each entry out once, so the repeated loops below add only what is still
  // unwritten.
  auto emit = [&](size_t i) {
    if (!emitted[i]) out += values[i].first + "=" + values[i].second + "\n";
    emitted[i] = true;
  };
  bool sawGroup = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const IniLine& line = lines[n];
    size_t i = values.size();
    if (line.hasValue) {
      i = 0;
      while (i < values.size() && !SameIniName(values[i].first, line.name)) ++i;
    }
    if (i < values.size()) {
      emit(i);  // a later duplicate of a written name is dropped
    } else {
      out += line.raw + "\n";
    }
    sawGroup = sawGroup || line.opensGroup;
    // Names not yet in the text go at the end of the (first) group.
    const bool ours = line.inGroup || line.opensGroup;
    const bool groupEnds = n + 1 == lines.size() || lines[n + 1].isHeader;
    if (ours && groupEnds) {
      for (size_t k = 0; k < values.size(); ++k) emit(k);
    }
  }
  // Without the group in the text, its header must come before the values, or they would land in
  // whichever group came last.
  if (!sawGroup) out += std::string("[") + kGroupName + "]\n";
  for (size_t k = 0; k < values.size(); ++k) emit(k);
  return out;
}

// Cuts at the first LF, since the rest would be read back as a line of its own: "a\r\nb" gives
// "a". The text must not be null.
std::string IniValueText(const char* text) {
  std::string value = text;
  const size_t lineEnd = value.find('\n');
  if (lineEnd != std::string::npos) value.resize(lineEnd);
  while (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}

std::unique_ptr<SettingsKey> MakeIniReadKey(std::vector<IniValue> values) {
  return std::make_unique<IniReadKey>(std::move(values));
}

void IniWriteKey::WriteDword(const char* name, uint32_t value) {
  // The DWORD as the registry's editors show it: unsigned, so what the file says is what the
  // saver uses (2147483648 stays 2147483648; a hand-written -3 is saved as 4294967293).
  Put(name, std::to_string(value));
}

void IniWriteKey::WriteString(const char* name, const char* text) { Put(name, IniValueText(text)); }

// Overwriting keeps names unique, which MergeIniValues relies on: it matches a line to the first
// entry of a name and would append a second one.
void IniWriteKey::Put(const char* name, const std::string& value) {
  for (IniValue& entry : values_) {
    if (SameIniName(entry.first, name)) {
      entry.second = value;
      return;
    }
  }
  values_.emplace_back(name, value);
}
