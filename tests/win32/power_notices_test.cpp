// The power facts the Windows saver reads (the power status at the start, the power-setting
// notices after it, the display mode's refresh rate) and what they tell the core.
#include "host/win32/power_notices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A notice as the system lays it out: the setting's GUID, the data's length, the data.
class Notice {
 public:
  Notice(const GUID& setting, DWORD value, DWORD length = sizeof(DWORD))
      : bytes_(sizeof(POWERBROADCAST_SETTING) / sizeof(DWORD) + 1) {
    auto* s = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes_.data());
    s->PowerSetting = setting;
    s->DataLength = length;
    std::memcpy(s->Data, &value, sizeof(value));
  }
  const POWERBROADCAST_SETTING& setting() const {
    return *reinterpret_cast<const POWERBROADCAST_SETTING*>(bytes_.data());
  }

 private:
  std::vector<DWORD> bytes_;  // whole DWORDs, for the GUID's alignment, and room for the datum
};

// {A7AD8041-B45A-4CAE-87A3-EECBB468A9E1}: the battery's remaining percentage, not one of ours.
constexpr GUID kBatteryPercentageGuid = {
    0xa7ad8041, 0xb45a, 0x4cae, {0x87, 0xa3, 0xee, 0xcb, 0xb4, 0x68, 0xa9, 0xe1}};

struct Step {
  const char* what;
  Notice notice;
  bool applies;
  PowerSource source;
  bool displayOn;
};

TEST(PowerNoticesTest, NoticesChangeTheFactsTheyNameInTurn) {
  // One run of notices, each judged on the facts the ones before it left.
  const Step steps[] = {
      {"unplugged", Notice(GUID_ACDC_POWER_SOURCE, 1), true, PowerSource::Battery, true},
      {"battery saver on", Notice(kPowerSavingStatusGuid, 1), true, PowerSource::BatterySaver,
       true},
      {"plugged in with the saver on", Notice(GUID_ACDC_POWER_SOURCE, 0), true,
       PowerSource::BatterySaver, true},
      {"battery saver off", Notice(kPowerSavingStatusGuid, 0), true, PowerSource::Mains, true},
      {"a UPS", Notice(GUID_ACDC_POWER_SOURCE, 2), true, PowerSource::Battery, true},
      {"display off", Notice(GUID_CONSOLE_DISPLAY_STATE, 0), true, PowerSource::Battery, false},
      {"another setting", Notice(kBatteryPercentageGuid, 1), false, PowerSource::Battery, false},
      {"display dimmed", Notice(GUID_CONSOLE_DISPLAY_STATE, 2), true, PowerSource::Battery, true},
      {"display off again", Notice(GUID_CONSOLE_DISPLAY_STATE, 0), true, PowerSource::Battery,
       false},
      {"display on", Notice(GUID_CONSOLE_DISPLAY_STATE, 1), true, PowerSource::Battery, true},
      {"no data", Notice(GUID_ACDC_POWER_SOURCE, 0, 0), false, PowerSource::Battery, true},
      {"a short datum", Notice(GUID_ACDC_POWER_SOURCE, 0, 2), false, PowerSource::Battery, true},
      {"mains", Notice(GUID_ACDC_POWER_SOURCE, 0), true, PowerSource::Mains, true},
  };
  PowerFacts facts;
  facts.refreshHz = 144;
  for (const Step& step : steps) {
    EXPECT_EQ(ApplyPowerSetting(step.notice.setting(), &facts), step.applies) << step.what;
    const SaverPower power = SaverPowerOf(facts);
    EXPECT_EQ(power.source, step.source) << step.what;
    EXPECT_EQ(power.displayOn, step.displayOn) << step.what;
    EXPECT_EQ(power.refreshHz, 144) << step.what;
  }
}

TEST(PowerNoticesTest, PowerStatusGivesTheSourceAndBatterySaver) {
  struct Case {
    BYTE acLine;
    BYTE statusFlag;
    PowerSource source;
  };
  const Case cases[] = {
      {1, 0, PowerSource::Mains},        {0, 0, PowerSource::Battery},
      {255, 0, PowerSource::Mains},  // unknown: a desktop without a battery says so
      {0, 1, PowerSource::BatterySaver}, {1, 1, PowerSource::BatterySaver},
      {0, 0xfe, PowerSource::Battery},  // other bits are not battery saver
  };
  for (const Case& c : cases) {
    SYSTEM_POWER_STATUS status;
    ZeroMemory(&status, sizeof(status));
    status.ACLineStatus = c.acLine;
    status.Reserved1 = c.statusFlag;
    PowerFacts facts;
    facts.displayOn = false;
    facts.refreshHz = 75;
    ApplyPowerStatus(status, &facts);
    const SaverPower power = SaverPowerOf(facts);
    EXPECT_EQ(power.source, c.source) << int{c.acLine} << " " << int{c.statusFlag};
    EXPECT_FALSE(power.displayOn);
    EXPECT_EQ(power.refreshHz, 75);
  }
}

TEST(PowerNoticesTest, RefreshRateOfTheHardwareDefaultIsUnknown) {
  EXPECT_EQ(RefreshRateOfMode(0), 0);
  EXPECT_EQ(RefreshRateOfMode(1), 0);
  EXPECT_EQ(RefreshRateOfMode(60), 60);
  EXPECT_EQ(RefreshRateOfMode(144), 144);
}

}  // namespace
