#include "host/linux/power_source.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// A supply's attribute file, its first line without the newline; empty when it cannot be read.
std::string ReadAttribute(const std::string& supply, const char* name) {
  const std::string path = supply + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return std::string();
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return std::string();
  line[std::strcspn(line, "\r\n")] = '\0';
  return line;
}

constexpr int kUPowerBattery = 0;
constexpr int kProfilesNew = 1;
constexpr int kProfilesOld = 2;
constexpr int kBusTimeoutMs = 500;

struct PendingAnswer {
  PowerWatch* watch;
  int which;
};

// The system bus's address, where its socket exists: no bus is launched to answer us.
std::string SystemBusAddress() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (address == nullptr) return std::string();
  std::string text = address;
  g_free(address);
  const std::string prefix = "unix:path=";
  if (text.rfind(prefix, 0) == 0) {
    std::string path = text.substr(prefix.size());
    path = path.substr(0, path.find(','));
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return std::string();
  }
  return text;
}

}  // namespace

bool SuppliesSayOnBattery(const std::string& root) {
  DIR* dir = opendir(root.c_str());
  if (dir == nullptr) return false;
  bool mainsOnline = false;
  bool discharging = false;
  while (const struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string supply = root + "/" + entry->d_name;
    const std::string type = ReadAttribute(supply, "type");
    if (type == "Mains" || type.rfind("USB", 0) == 0) {
      if (ReadAttribute(supply, "online") == "1") mainsOnline = true;
    } else if (type == "Battery") {
      // A wireless mouse's or a headset's battery says nothing of the machine's power, and an
      // empty battery bay holds none.
      if (ReadAttribute(supply, "scope") == "Device") continue;
      if (ReadAttribute(supply, "present") == "0") continue;
      if (ReadAttribute(supply, "status") == "Discharging") discharging = true;
    }
  }
  closedir(dir);
  return discharging && !mainsOnline;
}

PowerSource CombinePowerSource(bool suppliesOnBattery, const BusPowerFacts& bus) {
  if (bus.powerSaver.value_or(false)) return PowerSource::BatterySaver;
  const bool onBattery = bus.onBattery.value_or(suppliesOnBattery);
  return onBattery ? PowerSource::Battery : PowerSource::Mains;
}

PowerWatch::PowerWatch(std::string suppliesRoot, std::string busAddress)
    : root_(std::move(suppliesRoot)), address_(std::move(busAddress)) {
  context_ = g_main_context_new();
  cancel_ = g_cancellable_new();
}

PowerWatch::~PowerWatch() {
  // Questions in flight end at once when cancelled, and their callbacks, which touch this object,
  // run here before it goes. A connection still being made to a bus that hangs is not cancelled
  // at once: it is left behind with the context, which nobody runs again, so its callback never
  // runs and the exit is not held up.
  g_cancellable_cancel(cancel_);
  const gint64 giveUp = g_get_monotonic_time() + 250 * 1000;
  while (inFlight_ > 0 && g_get_monotonic_time() < giveUp) {
    if (!g_main_context_iteration(context_, FALSE)) g_usleep(1000);
  }
  if (connection_ != nullptr) g_object_unref(connection_);
  if (inFlight_ > 0) return;
  g_object_unref(cancel_);
  g_main_context_unref(context_);
}

PowerSource PowerWatch::Poll(double now) {
  TakeAnswers();
  if (!read_ || now - lastRead_ >= kPowerRecheck || now < lastRead_) {
    read_ = true;
    lastRead_ = now;
    suppliesOnBattery_ = SuppliesSayOnBattery(root_);
    Ask();
  }
  return CombinePowerSource(suppliesOnBattery_, bus_);
}

void PowerWatch::TakeAnswers() {
  while (g_main_context_iteration(context_, FALSE)) {}
}

void PowerWatch::Ask() {
  if (address_ == "none" || inFlight_ > 0) return;  // the last questions are still out
  if (connection_ != nullptr && g_dbus_connection_is_closed(connection_)) {
    // The bus restarted: its services' answers went with it.
    g_object_unref(connection_);
    connection_ = nullptr;
    bus_ = BusPowerFacts{};
    saverNew_.reset();
    saverOld_.reset();
  }
  if (connection_ == nullptr) {
    Connect();
    return;
  }
  Query("org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery",
        kUPowerBattery);
  Query("org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
        "org.freedesktop.UPower.PowerProfiles", "ActiveProfile", kProfilesNew);
  Query("net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles",
        "ActiveProfile", kProfilesOld);
}

void PowerWatch::Connect() {
  const std::string address = address_.empty() ? SystemBusAddress() : address_;
  if (address.empty()) return;
  // The answers come to our own context, whichever context the host runs.
  g_main_context_push_thread_default(context_);
  ++inFlight_;
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancel_, OnConnected, this);
  g_main_context_pop_thread_default(context_);
}

void PowerWatch::OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* watch = static_cast<PowerWatch*>(data);
  --watch->inFlight_;
  GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, nullptr);
  if (connection == nullptr) return;  // no bus now: asked again at the next read
  if (g_cancellable_is_cancelled(watch->cancel_)) {
    g_object_unref(connection);
    return;
  }
  // A bus that goes away must not end the process.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  watch->connection_ = connection;
  watch->Ask();
}

void PowerWatch::Query(const char* service, const char* path, const char* interface,
                       const char* property, int which) {
  g_main_context_push_thread_default(context_);
  ++inFlight_;
  g_dbus_connection_call(connection_, service, path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs, cancel_, OnAnswer,
                         new PendingAnswer{this, which});
  g_main_context_pop_thread_default(context_);
}

void PowerWatch::OnAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  const PendingAnswer pending = *static_cast<PendingAnswer*>(data);
  delete static_cast<PendingAnswer*>(data);
  PowerWatch& w = *pending.watch;
  --w.inFlight_;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  // A service that is not there (or did not answer in time) says nothing, and what it said
  // before no longer holds.
  std::optional<bool> answer;
  if (reply != nullptr) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    if (pending.which == kUPowerBattery && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
      answer = g_variant_get_boolean(value) != FALSE;
    } else if (pending.which != kUPowerBattery &&
               g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      answer = std::strcmp(g_variant_get_string(value, nullptr), "power-saver") == 0;
    }
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  if (g_cancellable_is_cancelled(w.cancel_)) return;
  if (pending.which == kUPowerBattery) w.bus_.onBattery = answer;
  if (pending.which == kProfilesNew) w.saverNew_ = answer;
  if (pending.which == kProfilesOld) w.saverOld_ = answer;
  w.bus_.powerSaver = w.saverNew_.has_value() ? w.saverNew_ : w.saverOld_;
}
