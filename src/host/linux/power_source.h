// Where the machine's power comes from, as Linux tells it, for the frame rate (host/frame_rate.h).
//
//   the kernel     /sys/class/power_supply: a "Mains" or "USB" supply that is online means
//                  mains; a system battery (not a mouse's: scope "Device") discharging while no
//                  such supply is online means battery; no battery at all means mains.
//   the system bus UPower's OnBattery where UPower answers (it knows the UPS and the docks the
//                  kernel's supplies do not explain), else the kernel's answer; battery saver is
//                  power-profiles-daemon's active profile "power-saver", under either of its
//                  names (org.freedesktop.UPower.PowerProfiles, net.hadess.PowerProfiles).
//
// No service is started for it, no bus is required, and nothing of it blocks the frame loop: the
// kernel's files are read in a few microseconds and the bus is spoken to asynchronously.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "host/frame_rate.h"

constexpr const char* kPowerSupplyRoot = "/sys/class/power_supply";
// How often the frame loop reads the power again, seconds: a plug pulled shows within this.
constexpr double kPowerRecheck = 5.0;

// Whether the supplies under root (a folder laid out as /sys/class/power_supply) say the machine
// runs on its battery. False where the folder is missing or unreadable.
bool SuppliesSayOnBattery(const std::string& root);

// What the bus's services said at their last answers; empty where a service did not answer.
struct BusPowerFacts {
  std::optional<bool> onBattery;   // UPower's OnBattery
  std::optional<bool> powerSaver;  // the active profile is "power-saver"
};

// The battery saver wins over the source (it asks for less whatever the supply); UPower's answer
// wins over the kernel's.
PowerSource CombinePowerSource(bool suppliesOnBattery, const BusPowerFacts& bus);

// Follows the power source from the frame loop. Each read of the bus is asked on a main context
// of its own, which Poll alone runs without waiting, so its answers arrive at a later Poll.
class PowerWatch {
 public:
  // busAddress: the D-Bus address to ask; empty for the system bus (where it runs: its socket
  // must exist, so no bus is ever launched), or "none" to ask no bus at all.
  explicit PowerWatch(std::string suppliesRoot = kPowerSupplyRoot, std::string busAddress = "");
  ~PowerWatch();
  PowerWatch(const PowerWatch&) = delete;
  PowerWatch& operator=(const PowerWatch&) = delete;

  // The power source as last learnt. `now` is seconds of any steady clock: the first call and
  // every one kPowerRecheck after the last read read the kernel's supplies and ask the bus again.
  PowerSource Poll(double now);

  // Runs the bus's answers that have arrived, without reading again (for tests).
  void TakeAnswers();
  const BusPowerFacts& busFacts() const { return bus_; }

 private:
  void Ask();
  void Connect();
  void Query(const char* service, const char* path, const char* interface, const char* property,
             int which);
  static void OnConnected(GObject* source, GAsyncResult* result, gpointer data);
  static void OnAnswer(GObject* source, GAsyncResult* result, gpointer data);

  std::string root_;
  std::string address_;
  GMainContext* context_ = nullptr;
  GCancellable* cancel_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  int inFlight_ = 0;
  bool read_ = false;
  double lastRead_ = 0.0;
  bool suppliesOnBattery_ = false;
  BusPowerFacts bus_;
  // The profile under its two names, the newer name's answer first.
  std::optional<bool> saverNew_;
  std::optional<bool> saverOld_;
};
