// The settings file's text in memory, read and merged as the file store does it, for the tests
// and the fuzz harness of the INI text module.
#pragma once

#include <memory>
#include <string>

#include "settings/ini_text.h"
#include "settings/settings_store.h"

class IniTextStore : public SettingsStore {
 public:
  std::unique_ptr<SettingsKey> OpenForRead() override {
    return MakeIniReadKey(IniTextValues(ParseIniText(text, false)));
  }
  std::unique_ptr<SettingsKey> OpenForWrite(std::string*) override {
    return std::make_unique<MergeKey>(&text);
  }
  std::string Location() const override { return "memory"; }

  std::string text;  // the file's bytes

 private:
  class MergeKey : public IniWriteKey {
   public:
    explicit MergeKey(std::string* text) : text_(text) {}
    bool Close(std::string*) override {
      *text_ = MergeIniValues(ParseIniText(*text_, false), values());
      return true;
    }

   private:
    std::string* text_;
  };
};
