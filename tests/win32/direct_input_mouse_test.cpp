// The DirectInput mouse adapter against a test double of the DirectInput object and device:
// what each call is given, which failure shows which text, that nothing is left unreleased,
// and Wine's first reading after Acquire (the cursor's position).
#include "camera/win32/direct_input_mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "camera/mouse_rotation.h"
#include "settings/run_options.h"
#include "unit/mouse_box.h"
#include "win32/win32_fixture.h"

namespace {

// What the double was asked and what it answers. One per test, reached through gDouble.
struct DoubleScript {
  // Name of the one call that Answer fails, compared as text with the names the doubles pass in; a
  // name none of them uses lets all calls succeed.
  std::string failing;  // "create", "device", "format", "cooperation", "acquire", "read"
  std::vector<std::string> calls;
  std::vector<HRESULT> readResults;  // one a read, S_OK once they run out
  std::vector<DIMOUSESTATE> readings;
  // Index into both readResults and readings. A failed read advances it too, so a script with a
  // failure in the middle needs a filler reading at that place.
  size_t nextRead = 0;
  // Raised by Counted's constructor and lowered by its destructor, so 0 means that each double
  // handed out was released as often as needed.
  int liveObjects = 0;
  DWORD version = 0;
  bool sysMouse = false;
  bool mouseFormat = false;
  HWND cooperativeWindow = nullptr;
  DWORD cooperation = 0;
  POINT cursor = {512, 384};
};
// Must point at a script before a double is created or called, and until the last one is
// destroyed, because even Counted's destructor writes through it.
DoubleScript* gDouble = nullptr;

// Records the call before deciding its result, so a call that is made to fail still appears in the
// list.
HRESULT Answer(const char* call) {
  gDouble->calls.push_back(call);
  return gDouble->failing == call ? E_FAIL : S_OK;
}

// The reference counting both doubles share; each release is recorded by the interface's name.
template <typename Interface>
class Counted : public Interface {
 public:
  explicit Counted(const char* name) : name_(name) { ++gDouble->liveObjects; }
  virtual ~Counted() { --gDouble->liveObjects; }
  STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
  // Recorded before the count drops, so a release that isn't the last one shows up as well. The
  // name is read before delete, since afterwards the object is gone.
  STDMETHOD_(ULONG, Release)() override {
    gDouble->calls.push_back(std::string(name_) + " release");
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
  }

 private:
  const char* name_;
  // Starts at 1 for the reference that the creating call hands to its caller, as COM requires; a
  // single Release therefore destroys the object.
  ULONG refs_ = 1;
};

class DoubleDevice final : public Counted<IDirectInputDeviceA> {
 public:
  DoubleDevice() : Counted("device") {}
  STDMETHOD(GetCapabilities)(LPDIDEVCAPS) override { return E_NOTIMPL; }
  STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
  STDMETHOD(SetProperty)(REFGUID, LPCDIPROPHEADER) override { return E_NOTIMPL; }
  STDMETHOD(Acquire)() override { return Answer("acquire"); }
  STDMETHOD(Unacquire)() override {
    gDouble->calls.push_back("unacquire");
    return S_OK;
  }
  STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override {
    // A wrong size is refused before the index moves or the call is recorded, so it uses up no
    // scripted entry.
    if (size != sizeof(DIMOUSESTATE)) return DIERR_INVALIDPARAM;
    const size_t n = gDouble->nextRead++;
    HRESULT result = Answer("read");
    // A scripted result overrides the one from Answer; Answer is still called first so that the
    // read is recorded. With failing set to "read" and no scripted results, each read gives
    // E_FAIL.
    if (n < gDouble->readResults.size()) result = gDouble->readResults[n];
    if (SUCCEEDED(result)) {
      // Once the scripted readings run out, a successful read returns all zeros: a still mouse
      // with no button down.
      DIMOUSESTATE reading;
      std::memset(&reading, 0, sizeof(reading));
      if (n < gDouble->readings.size()) reading = gDouble->readings[n];
      std::memcpy(data, &reading, sizeof(reading));
    }
    return result;
  }
  STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
    return E_NOTIMPL;
  }
  STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT format) override {
    // Compares addresses, so only the library's own c_dfDIMouse object counts, not a copy with the
    // same contents.
    gDouble->mouseFormat = format == &c_dfDIMouse;
    return Answer("format");
  }
  STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
  STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override {
    gDouble->cooperativeWindow = window;
    gDouble->cooperation = flags;
    return Answer("cooperation");
  }
  STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
  STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
};

class DoubleInput final : public Counted<IDirectInputA> {
 public:
  DoubleInput() : Counted("input") {}
  STDMETHOD(CreateDevice)(REFGUID guid, LPDIRECTINPUTDEVICEA* device, LPUNKNOWN outer) override {
    // Both conditions are folded into one flag: the system mouse was asked for, and without COM
    // aggregation.
    gDouble->sysMouse = IsEqualGUID(guid, GUID_SysMouse) && outer == nullptr;
    *device = nullptr;
    // On failure the out pointer stays null and no device is created, so only the input object is
    // left for the adapter to release.
    const HRESULT result = Answer("device");
    if (SUCCEEDED(result)) *device = new DoubleDevice;
    return result;
  }
  STDMETHOD(EnumDevices)(DWORD, LPDIENUMDEVICESCALLBACKA, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  STDMETHOD(GetDeviceStatus)(REFGUID) override { return E_NOTIMPL; }
  STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(HINSTANCE, DWORD) override { return E_NOTIMPL; }
};

// Stands in for the DirectInput creation function and is passed to the adapter's constructor. An
// outer object gives E_INVALIDARG without a recorded "create".
HRESULT WINAPI DoubleCreate(HINSTANCE, DWORD version, LPDIRECTINPUTA* input, LPUNKNOWN outer) {
  gDouble->version = version;
  *input = nullptr;
  const HRESULT result = outer == nullptr ? Answer("create") : E_INVALIDARG;
  if (SUCCEEDED(result)) *input = new DoubleInput;
  return result;
}

// Looks the position up through gDouble at each call, so a script replaced in the middle of a test
// takes effect at once.
bool DoubleCursor(POINT* position) {
  *position = gDouble->cursor;
  return true;
}

// Builds one scripted state. DirectInput marks a pressed button by the high bit of its byte, hence
// the 0x80 in the tests.
DIMOUSESTATE Reading(LONG x, LONG y, LONG wheel = 0, BYTE left = 0, BYTE right = 0) {
  DIMOUSESTATE s;
  std::memset(&s, 0, sizeof(s));
  s.lX = x;
  s.lY = y;
  s.lZ = wheel;
  s.rgbButtons[0] = left;
  s.rgbButtons[1] = right;
  return s;
}

class DirectInputMouseTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    // The tests replace the script by assigning to script_, which keeps its address, so this
    // pointer stays valid throughout.
    gDouble = &script_;
    // A made-up handle that is only compared, never used as a window. The adapter gets the address
    // of this member, not its value.
    saverWindow_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    mouse_ =
        new DirectInputMouse(GetModuleHandleA(nullptr), &saverWindow_, DoubleCreate, DoubleCursor);
    gPlatform.mouse = mouse_;
  }
  // The order matters: the interfaces are released while the adapter exists, the live count is
  // checked after both steps, and gDouble is cleared last because the doubles' destructors use it.
  void TearDown() override {
    ReleaseMouse();
    delete mouse_;
    EXPECT_EQ(script_.liveObjects, 0) << "an interface was left unreleased";
    gDouble = nullptr;
    Win32Test::TearDown();
  }

  DoubleScript script_;
  HWND saverWindow_;
  DirectInputMouse* mouse_ = nullptr;
};

TEST_F(DirectInputMouseTest, OpensTheSystemMouseAsTheVersion5InterfacesAsk) {
  ASSERT_TRUE(InitMouse());
  EXPECT_EQ(script_.version, 0x0500u);
  EXPECT_TRUE(script_.sysMouse);
  EXPECT_TRUE(script_.mouseFormat);
  EXPECT_EQ(script_.cooperativeWindow, saverWindow_);
  EXPECT_EQ(script_.cooperation, 10u);  // non-exclusive, background
  // InitMouse ends with a read of its own, so the first scripted reading in every test belongs to
  // it and ReadMouse starts with the second.
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"create", "device", "format", "cooperation",
                                                     "acquire", "read"}));
  EXPECT_TRUE(ui_.messages.empty());
  ReleaseMouse();
  EXPECT_EQ(script_.liveObjects, 0);
  // The input object goes last, after the device it created.
  EXPECT_EQ(script_.calls.back(), "input release");
}

TEST_F(DirectInputMouseTest, EachFailingCallShowsItsTextAndReleasesEverything) {
  struct Case {
    const char* failing;
    const char* text;  // null: no box
  };
  const Case cases[] = {
      {"create", nullptr},
      {"device", "Couldn't create DInput mouse object"},
      {"format", "Couldn't set mouse data format"},
      {"cooperation", "Couldn't set mouse cooperation level"},
      {"acquire", "Couldn't acquire the mouse"},
      {"read", "Failed to get the mouse state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // Also resets the live count, which is sound because the previous round has checked that it
    // was back at 0.
    script_ = DoubleScript{};
    script_.failing = c.failing;
    ui_.messages.clear();
    EXPECT_FALSE(InitMouse());
    EXPECT_EQ(script_.liveObjects, 0);
    if (c.text == nullptr) {
      EXPECT_TRUE(ui_.messages.empty());
    } else {
      ExpectOneMouseBox(ui_.messages, c.text);
    }
    EXPECT_TRUE(ui_.quitCodes.empty());
  }
}

TEST_F(DirectInputMouseTest, ReadingsBecomeMovementAndButtons) {
  // InitMouse takes the first reading; the two ReadMouse calls below take the second and third.
  // The deltas are replaced, not summed: -7 is followed by 3, not by -4.
  script_.readings = {Reading(0, 0), Reading(-7, 12, -240, 0x80, 0), Reading(3, 0, 0, 0, 0x80)};
  ASSERT_TRUE(InitMouse());
  ReadMouse();
  EXPECT_EQ(gMouseRotation.deltaX, -7);
  EXPECT_EQ(gMouseRotation.deltaY, 12);
  EXPECT_EQ(gMouseRotation.deltaWheel, -240);
  EXPECT_EQ(gMouseRotation.state.buttons[0], 0x80);
  ReadMouse();
  EXPECT_EQ(gMouseRotation.deltaX, 3);
  EXPECT_EQ(gMouseRotation.state.buttons[0], 0);
  EXPECT_EQ(gMouseRotation.state.buttons[1], 0x80);
}

// Wine reports the cursor's position as the first movement after Acquire: at start-up and
// again after the device was acquired anew.
TEST_F(DirectInputMouseTest, TheCursorsPositionAsFirstReadingIsNoMovement) {
  struct Case {
    const char* what;
    DIMOUSESTATE first;
    LONG expectedX, expectedY;
  };
  // The double's cursor is at (512, 384). (520, 380) is 8 and 4 pixels away and still counts as
  // the echo, while (40, -3) is far off and passes through unchanged.
  const Case cases[] = {
      {"the cursor's position", Reading(512, 384), 0, 0},
      {"within a few pixels of it", Reading(520, 380), 0, 0},
      {"a real first movement", Reading(40, -3), 40, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = DoubleScript{};
    // InitMouse's own read is still; the echo comes with the first frame.
    script_.readings = {Reading(0, 0), c.first, Reading(512, 384)};
    // The rotation state is global, so values left from the previous case could otherwise satisfy
    // the checks.
    gMouseRotation = MouseRotation{};
    ASSERT_TRUE(InitMouse());
    ReadMouse();
    EXPECT_EQ(gMouseRotation.deltaX, c.expectedX);
    EXPECT_EQ(gMouseRotation.deltaY, c.expectedY);
    ReadMouse();  // only the first movement is looked at
    EXPECT_EQ(gMouseRotation.deltaX, 512);
    // Needed before the next script is assigned: a device released after the reset would take the
    // fresh live count below 0.
    ReleaseMouse();
  }

  // A lost device acquired again gives the position once more.
  script_ = DoubleScript{};
  // The second read loses the device and uses up the filler reading. The third gives (515, 386), 3
  // and 2 pixels from the cursor, which must count as an echo again.
  script_.readResults = {S_OK, DIERR_INPUTLOST, S_OK};
  script_.readings = {Reading(512, 384), Reading(0, 0), Reading(515, 386)};
  gMouseRotation = MouseRotation{};
  ASSERT_TRUE(InitMouse());
  EXPECT_EQ(gMouseRotation.state.x, 0);  // the echo in InitMouse's read
  ReadMouse();
  // After acquiring anew, ReadMouse returns without another read; the next call does that.
  EXPECT_EQ(script_.calls.back(), "acquire");
  ReadMouse();
  EXPECT_EQ(gMouseRotation.deltaX, 0);
  EXPECT_EQ(gMouseRotation.deltaY, 0);
}

TEST_F(DirectInputMouseTest, ADeviceThatCannotBeAcquiredAgainIsLostForGood) {
  // The first loss is recovered because "acquire" still succeeds; it is made to fail only before
  // the third read. The reading (9, 9) at index 3 would show up as movement if the device were
  // read once more.
  script_.readResults = {S_OK, DIERR_INPUTLOST, DIERR_NOTACQUIRED};
  script_.readings = {Reading(0, 0), Reading(0, 0), Reading(0, 0), Reading(9, 9)};
  // Switched on first, so that the check below proves the loss switched it off.
  gRunOptions.mouseControl = true;
  ASSERT_TRUE(InitMouse());
  ReadMouse();  // lost, acquired again
  EXPECT_TRUE(gMouseRotation.open);
  script_.failing = "acquire";
  ReadMouse();  // not acquired, and acquiring fails
  ExpectOneMouseBox(ui_.messages, "Lost the mouse and couldn't get it back!");
  EXPECT_EQ(script_.liveObjects, 0);
  EXPECT_TRUE(gMouseRotation.lost);
  EXPECT_FALSE(gRunOptions.mouseControl);
  const size_t reads = script_.nextRead;
  ReadMouse();
  EXPECT_EQ(script_.nextRead, reads);  // never read again
  EXPECT_EQ(gMouseRotation.deltaX, 0);
}

}  // namespace
