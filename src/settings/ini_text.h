// The settings file's text, without the file: one group [Sorvane3D] of "Name=value" lines, the
// name being the registry value name verbatim ("Show Clock=1"); names, and the group's own name,
// match without regard to ASCII case, as registry names do. A UTF-8 byte-order mark at the start
// is skipped (and kept on merging). Lines end at LF, and the CRs before that end (CR LF,
// CR CR LF) are no part of the line. A value is the bytes after '=' up to the end of the line or
// a zero byte. Lines in other groups, comments (#, ;) and lines without '=' carry no value and
// are kept by a merge byte for byte.
//
// No file I/O here, so these rules compile into the portable core: their unit tests run on both
// platforms and the fuzz harness drives them in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

using IniValue = std::pair<std::string, std::string>;  // (name, value)

// One line of the text, as read.
struct IniLine {
  std::string raw;       // the bytes before its LF, CRs included: merged back unchanged
  std::string text;      // raw without the CRs at its end
  bool inGroup = false;  // inside [Sorvane3D]
  bool isHeader = false;
  bool opensGroup = false;  // the [Sorvane3D] header
  bool hasValue = false;    // a Name=value line inside the group
  std::string name;         // trimmed
  std::string value;        // verbatim, up to a zero byte
};

struct IniText {
  bool byteOrderMark = false;
  std::vector<IniLine> lines;
};

// Splits content into lines. A last line without a line end is kept, unless lastLineCut says
// the content was cut short there (a reading limit), when it is dropped.
IniText ParseIniText(const std::string& content, bool lastLineCut);

// The group's values in the order of their lines (a name may come more than once).
std::vector<IniValue> IniTextValues(const IniText& text);

// Names compare as option names do: ASCII case aside.
bool SameIniName(const std::string& a, const std::string& b);

// text with values written in: each value takes the place of the first line of its name (later
// duplicates are dropped), names not yet present go to the end of the first group (or a new
// group at the end), and every other line is kept byte for byte. Every line ends with LF.
std::string MergeIniValues(const IniText& text, const std::vector<IniValue>& values);

// A text as a value line holds it: up to its first LF, without CRs at its end, so that the
// line reads back as exactly this text (a CR inside it stays).
std::string IniValueText(const char* text);

// A key reading values: the last one of a name wins. Numbers are read by ParseStoredNumber;
// a text must fit the buffer with its zero.
std::unique_ptr<SettingsKey> MakeIniReadKey(std::vector<IniValue> values);

// A key collecting written values as their text (numbers as unsigned decimals, texts by
// IniValueText), one a name, in the order first written. Reads find nothing; Close is the
// owner's (it stores values()).
class IniWriteKey : public SettingsKey {
 public:
  bool QueryDword(const char*, uint32_t*) override { return false; }
  bool QueryBytes(const char*, char*, uint32_t, uint32_t*) override { return false; }
  void WriteDword(const char* name, uint32_t value) override;
  void WriteString(const char* name, const char* text) override;

  const std::vector<IniValue>& values() const { return values_; }

 private:
  void Put(const char* name, const std::string& value);

  std::vector<IniValue> values_;
};
