// The Linux power facts: the kernel's supplies from a fixture folder, the bus's services from a
// private bus of the test's own with stand-ins for UPower and power-profiles-daemon, and the
// words --fps prints; the X11 saver's refresh-rate arithmetic.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/linux/power_report.h"
#include "host/linux/power_source.h"
#include "host/linux/x11_saver.h"
#include "unit/linux/temp_folder.h"

namespace {

struct Supply {
  const char* name;
  const char* type;
  const char* online;  // nullptr: no such file
  const char* status;
  const char* scope;
  const char* present;
};

void WriteSupplies(const TempFolder& root, const std::vector<Supply>& supplies) {
  for (const Supply& s : supplies) {
    const std::string folder = std::string(s.name) + "/";
    // The kernel ends every attribute with a newline.
    root.Write(folder + "type", std::string(s.type) + "\n");
    if (s.online != nullptr) root.Write(folder + "online", std::string(s.online) + "\n");
    if (s.status != nullptr) root.Write(folder + "status", std::string(s.status) + "\n");
    if (s.scope != nullptr) root.Write(folder + "scope", std::string(s.scope) + "\n");
    if (s.present != nullptr) root.Write(folder + "present", std::string(s.present) + "\n");
  }
}

TEST(PowerSuppliesTest, OnBatteryOnlyWhenASystemBatteryDischargesAndNoMainsIsOnline) {
  const Supply acOff{"AC", "Mains", "0", nullptr, nullptr, nullptr};
  const Supply acOn{"AC", "Mains", "1", nullptr, nullptr, nullptr};
  const Supply usbOn{"ucsi-source-psy-1", "USB", "1", nullptr, nullptr, nullptr};
  const Supply draining{"BAT0", "Battery", nullptr, "Discharging", nullptr, "1"};
  const Supply charging{"BAT0", "Battery", nullptr, "Charging", nullptr, "1"};
  const Supply idle{"BAT0", "Battery", nullptr, "Not charging", nullptr, nullptr};
  const Supply mouse{"hidpp_battery_0", "Battery", nullptr, "Discharging", "Device", nullptr};
  const Supply emptyBay{"BAT1", "Battery", nullptr, "Discharging", nullptr, "0"};
  struct Case {
    const char* what;
    std::vector<Supply> supplies;
    bool onBattery;
  };
  const Case cases[] = {
      {"no supplies at all (a desktop)", {}, false},
      {"mains online", {acOn, charging}, false},
      {"unplugged laptop", {acOff, draining}, true},
      {"a battery and no mains supply listed", {draining}, true},
      {"USB-C power online", {usbOn, draining}, false},
      {"battery held at its threshold", {acOff, idle}, false},
      {"only a mouse's battery", {acOff, mouse}, false},
      {"an empty battery bay", {acOff, emptyBay}, false},
      {"mains offline, no battery", {acOff}, false},
  };
  for (const Case& c : cases) {
    TempFolder root;
    WriteSupplies(root, c.supplies);
    EXPECT_EQ(SuppliesSayOnBattery(root.path()), c.onBattery) << c.what;
  }
  EXPECT_FALSE(SuppliesSayOnBattery("/nonexistent/power_supply"));
}

TEST(PowerSuppliesTest, SaverProfileWinsAndUPowerOverrulesTheKernel) {
  struct Case {
    bool supplies;
    BusPowerFacts bus;
    PowerSource expected;
  };
  const Case cases[] = {
      {false, {}, PowerSource::Mains},
      {true, {}, PowerSource::Battery},
      {true, {false, {}}, PowerSource::Mains},
      {false, {true, {}}, PowerSource::Battery},
      {false, {false, true}, PowerSource::BatterySaver},
      {true, {{}, false}, PowerSource::Battery},
      {false, {{}, true}, PowerSource::BatterySaver},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombinePowerSource(c.supplies, c.bus), c.expected)
        << c.supplies << " " << c.bus.onBattery.value_or(-1) << " "
        << c.bus.powerSaver.value_or(-1);
  }
}

TEST(PowerWatchTest, ReadsTheSuppliesAtTheFirstPollAndAgainOnlyAfterTheRecheck) {
  TempFolder root;
  WriteSupplies(root, {{"AC", "Mains", "1", nullptr, nullptr, nullptr},
                       {"BAT0", "Battery", nullptr, "Discharging", nullptr, "1"}});
  PowerWatch watch(root.path(), "none");
  EXPECT_EQ(watch.Poll(100.0), PowerSource::Mains);
  root.Write("AC/online", "0\n");
  EXPECT_EQ(watch.Poll(100.0 + kPowerRecheck - 0.5), PowerSource::Mains);
  EXPECT_EQ(watch.Poll(100.0 + kPowerRecheck), PowerSource::Battery);
  // A clock that went back (another host's clock, a test) reads at once rather than never.
  root.Write("AC/online", "1\n");
  EXPECT_EQ(watch.Poll(1.0), PowerSource::Mains);
}

TEST(PowerWatchTest, ABusThatNeverSpeaksHoldsUpNeitherAPollNorTheEnd) {
  // A socket that takes the connection and never answers the greeting: a hung bus daemon.
  TempFolder root;
  const std::string socketPath = root.path() + "/bus";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const auto start = std::chrono::steady_clock::now();
  {
    PowerWatch watch(root.path(), "unix:path=" + socketPath);
    EXPECT_EQ(watch.Poll(0.0), PowerSource::Mains);
    for (int i = 0; i < 20; ++i) {
      watch.Poll(0.01 * i);
      g_usleep(5000);
    }
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 1.0);
  close(listener);
}

// A private message bus with the services UPower and power-profiles-daemon stand for, each
// answering its one property from the test's values (or, when `silent`, never answering).
class PowerBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    daemon_ = fork();
    if (daemon_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
             "--print-address=1", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    char line[512] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof line) - 1) {
      const ssize_t n = read(out[0], line + got, sizeof line - 1 - got);
      if (n <= 0) break;
      got += n;
      if (std::string(line).find('\n') != std::string::npos) break;
    }
    close(out[0]);
    address_ = std::string(line).substr(0, std::string(line).find('\n'));
    ASSERT_FALSE(address_.empty()) << "dbus-daemon gave no address";
    services_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(services_, nullptr);
  }

  void TearDown() override {
    for (guint id : registrations_) g_dbus_connection_unregister_object(services_, id);
    for (guint id : filters_) g_dbus_connection_remove_filter(services_, id);
    if (services_ != nullptr) {
      g_dbus_connection_close_sync(services_, nullptr, nullptr);
      g_object_unref(services_);
    }
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
  }

  // Owns `service` and answers `property` of `interface` at `path` with *value (a GVariant* the
  // test keeps and may replace), or, when silent, answers no question at all.
  void Serve(const char* service, const char* path, const char* interface, const char* property,
             const char* type, GVariant** value, bool silent = false) {
    const std::string xml = std::string("<node><interface name='") + interface +
                            "'><property name='" + property + "' type='" + type +
                            "' access='read'/></interface></node>";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
    ASSERT_NE(node, nullptr);
    static const GDBusInterfaceVTable kAnswering = {
        nullptr,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
           gpointer data) -> GVariant* { return g_variant_ref(*static_cast<GVariant**>(data)); },
        nullptr,
        {}};
    if (silent) {
      // Its questions are taken off the connection before GDBus could answer them.
      filters_.push_back(g_dbus_connection_add_filter(
          services_,
          [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
            if (incoming &&
                g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
              g_object_unref(message);
              return static_cast<GDBusMessage*>(nullptr);
            }
            return message;
          },
          nullptr, nullptr));
    } else {
      registrations_.push_back(g_dbus_connection_register_object(
          services_, path, node->interfaces[0], &kAnswering, value, nullptr, nullptr));
    }
    g_dbus_node_info_unref(node);
    GVariant* reply = g_dbus_connection_call_sync(
        services_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", service, 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
  }

  // Polls (the services answering on the default context) until done() or 5 s pass.
  void PollUntil(PowerWatch* watch, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until) {
      while (g_main_context_iteration(nullptr, FALSE)) {}
      watch->TakeAnswers();
      g_usleep(1000);
    }
  }

  pid_t daemon_ = -1;
  std::string address_;
  GDBusConnection* services_ = nullptr;
  std::vector<guint> registrations_;
  std::vector<guint> filters_;
};

TEST_F(PowerBusTest, UPowerAndEitherProfilesNameAreHeardAndTheirAnswersFollowed) {
  TempFolder root;  // no supplies: the kernel says mains
  GVariant* onBattery = g_variant_ref_sink(g_variant_new_boolean(TRUE));
  GVariant* profile = g_variant_ref_sink(g_variant_new_string("balanced"));
  Serve("org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery",
        "b", &onBattery);
  Serve("net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles",
        "ActiveProfile", "s", &profile);
  PowerWatch watch(root.path(), address_);
  EXPECT_EQ(watch.Poll(0.0), PowerSource::Mains);  // never waits for the bus
  PollUntil(&watch, [&] { return watch.busFacts().powerSaver.has_value(); });
  EXPECT_EQ(watch.busFacts().onBattery, std::optional<bool>(true));
  EXPECT_EQ(watch.Poll(1.0), PowerSource::Battery);

  g_variant_unref(profile);
  profile = g_variant_ref_sink(g_variant_new_string("power-saver"));
  watch.Poll(kPowerRecheck + 1.0);
  PollUntil(&watch, [&] { return watch.busFacts().powerSaver.value_or(false); });
  EXPECT_EQ(watch.Poll(kPowerRecheck + 2.0), PowerSource::BatterySaver);
  g_variant_unref(onBattery);
  g_variant_unref(profile);
}

TEST_F(PowerBusTest, AServiceThatNeverAnswersStallsNoPollAndCountsAsAbsent) {
  TempFolder root;
  WriteSupplies(root, {{"BAT0", "Battery", nullptr, "Discharging", nullptr, "1"}});
  Serve("org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery",
        "b", nullptr, true);
  PowerWatch watch(root.path(), address_);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(watch.Poll(0.0), PowerSource::Battery);
  for (int i = 0; i < 50; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {}
    watch.Poll(0.01 * i);
    g_usleep(20000);  // a frame's wait: the question times out meanwhile (500 ms)
  }
  const double pollsTook =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 50 * 0.02;
  EXPECT_LT(pollsTook, 0.2);
  EXPECT_FALSE(watch.busFacts().onBattery.has_value());
  EXPECT_EQ(watch.Poll(0.6), PowerSource::Battery);  // the kernel's answer stands
}

TEST(FrameRateWordsTest, TheRateAndEveryLimitThatSetsIt) {
  struct Case {
    FrameRateInputs in;
    const char* words;
  };
  FrameRateInputs base;
  base.maxFps = 40;
  base.batteryFps = 20;
  auto with = [&base](const std::function<void(FrameRateInputs&)>& change) {
    FrameRateInputs in = base;
    change(in);
    return in;
  };
  const Case cases[] = {
      {base, "40 frames a second (MaxFPS)"},
      {with([](FrameRateInputs& in) { in.refreshHz = 30; }), "30 frames a second (refresh rate)"},
      {with([](FrameRateInputs& in) { in.softwareRenderer = true; }),
       "30 frames a second (software renderer)"},
      {with([](FrameRateInputs& in) {
         in.softwareRenderer = true;
         in.refreshHz = 30;
       }),
       "30 frames a second (software renderer, refresh rate)"},
      {with([](FrameRateInputs& in) { in.power = PowerSource::Battery; }),
       "20 frames a second (on battery)"},
      {with([](FrameRateInputs& in) { in.power = PowerSource::BatterySaver; }),
       "20 frames a second (battery saver)"},
      {with([](FrameRateInputs& in) { in.preview = true; }), "15 frames a second (preview)"},
      {with([](FrameRateInputs& in) { in.maxFps = 0; }), "no frame-rate limit"},
      {with([](FrameRateInputs& in) { in.maxFps = 1; }), "1 frame a second (MaxFPS)"},
      {with([](FrameRateInputs& in) { in.blanked = true; }), "1 frame a second (blanked)"},
      {with([](FrameRateInputs& in) { in.displayOn = false; }), "no frames (display off)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeFrameRate(c.in), c.words);
}

TEST(RefreshRateTest, ModeClockOverFramePixelsAndTheCrtcUnderTheScene) {
  EXPECT_EQ(ModeRefreshHz(148500000, 2200, 1125, false, false), 60);  // 1080p60
  EXPECT_EQ(ModeRefreshHz(148350000, 2200, 1125, false, false), 60);  // 59.94 rounds up
  EXPECT_EQ(ModeRefreshHz(346500000, 2080, 1157, false, false), 144);
  EXPECT_EQ(ModeRefreshHz(25175000, 800, 525, true, false), 30);    // two passes a frame
  EXPECT_EQ(ModeRefreshHz(74250000, 2200, 1125, false, true), 60);  // 1080i: fields a second
  EXPECT_EQ(ModeRefreshHz(0, 640, 480, false, false), 0);           // Xvfb says nothing
  EXPECT_EQ(ModeRefreshHz(74250000, 0, 0, false, false), 0);

  const std::vector<ScreenRect> crtcs = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
  EXPECT_EQ(CrtcUnder(ScreenRect{1920, 0, 3840, 1080}, crtcs), 1);
  EXPECT_EQ(CrtcUnder(ScreenRect{1800, 100, 2400, 500}, crtcs), 1);  // most of it on the right
  EXPECT_EQ(CrtcUnder(ScreenRect{0, 0, 3840, 1080}, crtcs), 0);      // a span: the first
  EXPECT_EQ(CrtcUnder(ScreenRect{4000, 0, 4100, 100}, crtcs), -1);
  EXPECT_EQ(CrtcUnder(ScreenRect{0, 0, 100, 100}, {}), -1);
}

}  // namespace
