#include "host/linux/x11_saver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "camera/linux/xinput_mouse.h"
#include "common/gl.h"
#include "common/gl_extensions.h"
#include "host/close_on_input.h"
#include "host/frame_rate.h"
#include "host/linux/glx_pixel_format.h"
#include "host/linux/power_report.h"
#include "host/linux/power_source.h"
#include "host/linux/system_services.h"
#include "host/monitor_scenes.h"
#include "host/saver_core.h"
#include "host/saver_mode.h"
#include "host/saver_window.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

// Xlib last: its macros (None, KeyPress, ...) would clash with names in our headers.
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <X11/keysym.h>

#include "host/linux/x11_egl.h"

namespace {

// The X side of the saver window, one per process.
struct X11Saver {
  Display* display = nullptr;
  int screen = 0;
  LinuxMode mode = LinuxMode::Invalid;
  Window target = 0;       // the window GL draws into
  Window saverWindow = 0;  // -s: our full-screen parent of target; 0 otherwise
  bool ownsTarget = false;
  bool targetGone = false;  // the window drawn into was destroyed, by whoever
  int glxBadDrawable = -1;  // the GLXBadDrawable error code on this display
  Colormap colormap = 0;
  Cursor blankCursor = 0;
  GLXContext context = nullptr;
  X11Egl egl;  // the context, where the display has no GLX
  bool usesEgl = false;
  Atom deleteWindow = 0;
  CloseOnInput input;
  bool focusLossEnds = true;  // false under XWayland (x11_saver.h)
  int lastXError = 0;         // set by the error handler, read and cleared by CheckX
  // -s and a bare root (no daemon): a scene per monitor as the chosen mode plans them, viewports
  // of the one GL window, planned afresh when the monitors change. Otherwise one scene.
  bool followsMonitors = false;
  int randrEventBase = -1;           // RandR's first event code; -1 without the extension
  bool replanDue = false;            // the monitors or the screen changed since the scenes started
  SaverStart common;                 // what every scene's start shares (monitor_scenes.h)
  std::vector<MonitorSurface> plan;  // when following the monitors: the scenes' surfaces
  ScreenRect planScreen;             // and the screen they were planned on
  MonitorScenes scenes;
  // What the core's frame rate hears of the system (SetSaverPower), and when it is read again.
  bool dpms = false;  // the server has DPMS: the display's state can be asked
  SaverPower power;
  bool powerTold = false;
  double nextDisplayCheck = 0.0;
  double nextRefreshCheck = 0.0;
  FrameRateReport rateReport;  // --fps: the rate as last said on stderr
};

X11Saver gX11Saver;

constexpr int kGlxBadDrawable = 2;  // GLXBadDrawable, offset from the extension's error base

// The window drawn into is gone: nothing of it is destroyed again, and the saver ends.
void MarkTargetGone() {
  X11Saver& x = gX11Saver;
  if (x.targetGone) return;
  x.targetGone = true;
  x.ownsTarget = false;
  gPlatform.ui->RequestQuit(0);
}

int RecordXError(Display*, XErrorEvent* event) {
  gX11Saver.lastXError = event->error_code;
  // A swap into a window that no longer exists fails here, asynchronously; it ends the saver
  // even if the window's DestroyNotify never arrives.
  if (gX11Saver.target != 0 && event->resourceid == gX11Saver.target &&
      (event->error_code == BadWindow || event->error_code == BadDrawable ||
       event->error_code == gX11Saver.glxBadDrawable)) {
    MarkTargetGone();
  }
  return 0;
}

// Whether the requests sent since the last check all succeeded.
bool CheckX() {
  XSync(gX11Saver.display, False);
  const bool ok = gX11Saver.lastXError == 0;
  gX11Saver.lastXError = 0;
  return ok;
}

class GlxSwap : public GlSurfaceOps {
 public:
  void SwapBuffers() override {
    if (gX11Saver.usesEgl) {
      SwapX11Egl(gX11Saver.egl);
    } else {
      glXSwapBuffers(gX11Saver.display, gX11Saver.target);
    }
  }
};

// What desktop tools read to tie a window to the process that made it: its pid and the host.
void SetOwnerProperties(Display* display, Window window) {
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) != 0) return;
  char* names[] = {host};
  XTextProperty machine;
  if (XStringListToTextProperty(names, 1, &machine) == 0) return;
  XSetWMClientMachine(display, window, &machine);
  XFree(machine.value);
}

void ShowCreationError(const char* text) {
  gPlatform.ui->ShowMessage(MessageSource::Program, "Error Creating Window", text,
                            MessageIcon::Error);
}

int ConfigAttribute(Display* display, GLXFBConfig config, int attribute) {
  int value = 0;
  if (glXGetFBConfigAttrib(display, config, attribute, &value) != Success) return 0;
  return value;
}

struct ChosenVisual {
  GLXFBConfig config = nullptr;  // null when the system's choice (glXChooseVisual) is used
  XVisualInfo* visual = nullptr;
};

// The scored choice among the screen's configurations (only those of requiredVisual when it is
// not 0), else the system's choice of a 24-bit colour, 24-bit depth double-buffered RGBA visual.
bool ChooseVisual(Display* display, int screen, VisualID requiredVisual, ChosenVisual* chosen) {
  int count = 0;
  GLXFBConfig* configs = glXGetFBConfigs(display, screen, &count);
  std::vector<GLXFBConfig> candidates;
  std::vector<PixelFormatInfo> formats;
  for (int i = 0; configs != nullptr && i < count; ++i) {
    const VisualID visual =
        static_cast<VisualID>(ConfigAttribute(display, configs[i], GLX_VISUAL_ID));
    if (requiredVisual != 0 && visual != requiredVisual) continue;
    GlxConfigFacts facts;
    facts.windowBit =
        (ConfigAttribute(display, configs[i], GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0;
    facts.hasVisual = visual != 0;
    facts.doubleBuffer = ConfigAttribute(display, configs[i], GLX_DOUBLEBUFFER) != 0;
    facts.rgba = (ConfigAttribute(display, configs[i], GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
    facts.redBits = ConfigAttribute(display, configs[i], GLX_RED_SIZE);
    facts.greenBits = ConfigAttribute(display, configs[i], GLX_GREEN_SIZE);
    facts.blueBits = ConfigAttribute(display, configs[i], GLX_BLUE_SIZE);
    facts.depthBits = ConfigAttribute(display, configs[i], GLX_DEPTH_SIZE);
    const int caveat = ConfigAttribute(display, configs[i], GLX_CONFIG_CAVEAT);
    facts.caveat = caveat == GLX_SLOW_CONFIG             ? GlxCaveat::Slow
                   : caveat == GLX_NON_CONFORMANT_CONFIG ? GlxCaveat::NonConformant
                                                         : GlxCaveat::NoCaveat;
    candidates.push_back(configs[i]);
    formats.push_back(DescribeGlxConfig(facts));
  }
  const int best = ChoosePixelFormatIndex(formats);
  if (best > 0) {
    chosen->config = candidates[best - 1];
    chosen->visual = glXGetVisualFromFBConfig(display, chosen->config);
  }
  if (configs != nullptr) XFree(configs);
  if (chosen->visual != nullptr) return true;

  chosen->config = nullptr;
  int attributes[] = {
      GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
      8,        GLX_DEPTH_SIZE,   24,           None};
  chosen->visual = glXChooseVisual(display, screen, attributes);
  if (chosen->visual != nullptr && requiredVisual != 0 &&
      chosen->visual->visualid != requiredVisual) {
    XFree(chosen->visual);
    chosen->visual = nullptr;
  }
  return chosen->visual != nullptr;
}

std::vector<std::string> ReadOutputNames(Display* display, Window root) {
  std::vector<std::string> names;
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return names;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  for (int i = 0; resources != nullptr && i < resources->noutput; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (output == nullptr) continue;
    names.emplace_back(output->name, static_cast<size_t>(output->nameLen));
    XRRFreeOutputInfo(output);
  }
  if (resources != nullptr) XRRFreeScreenResources(resources);
  return names;
}

std::vector<MonitorDescription> ReadMonitors(Display* display, Window root) {
  std::vector<MonitorDescription> monitors;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105) {
    return monitors;  // no monitor list: the whole screen stands for the one monitor
  }
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
  for (int i = 0; info != nullptr && i < count; ++i) {
    MonitorDescription m;
    m.rect =
        ScreenRect{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
    m.primary = info[i].primary != 0;
    monitors.push_back(m);
  }
  if (info != nullptr) XRRFreeMonitors(info);
  return monitors;
}

ScreenRect ScreenBounds() {
  const X11Saver& x = gX11Saver;
  return ScreenRect{0, 0, DisplayWidth(x.display, x.screen), DisplayHeight(x.display, x.screen)};
}

// The screen's monitors shared out in the chosen mode (host/saver_window.h).
std::vector<MonitorSurface> PlanScreen() {
  const X11Saver& x = gX11Saver;
  return PlanMonitorSurfaces(ScreenBounds(),
                             ReadMonitors(x.display, RootWindow(x.display, x.screen)),
                             ChosenMonitorMode(gSettings), gSettings.overlaysOnEveryMonitor != 0);
}

// Where the GL window lies on the screen: -s's child covers every planned surface, a bare root
// is the whole screen.
ScreenRect DrawnBounds(const std::vector<MonitorSurface>& plan) {
  return gX11Saver.saverWindow != 0 ? SurfaceBounds(plan) : ScreenBounds();
}

Cursor MakeBlankCursor(Display* display, Window root) {
  const char bits[1] = {0};
  Pixmap pixmap = XCreateBitmapFromData(display, root, bits, 1, 1);
  XColor black;
  std::memset(&black, 0, sizeof(black));
  Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
  XFreePixmap(display, pixmap);
  return cursor;
}

Bool IsMapNotifyOf(Display*, XEvent* event, XPointer window) {
  return event->type == MapNotify &&
         event->xmap.window == static_cast<Window>(reinterpret_cast<uintptr_t>(window));
}

void EnableVerticalSync(Display* display, int screen, Window drawable) {
  const char* extensions = glXQueryExtensionsString(display, screen);
  if (extensions == nullptr) return;
  using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
  using SwapIntervalMesa = int (*)(unsigned int);
  if (HasExtension(extensions, "GLX_EXT_swap_control")) {
    auto set = reinterpret_cast<SwapIntervalExt>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    if (set != nullptr) {
      set(display, drawable, 1);
      CheckX();
      return;
    }
  }
  if (HasExtension(extensions, "GLX_MESA_swap_control")) {
    auto set = reinterpret_cast<SwapIntervalMesa>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    if (set != nullptr) set(1);
  }
}

void EndByInput(const InputEvent& input) {
  if (InputEndsSaver(&gX11Saver.input, input, gRunOptions.mouseControl)) {
    gPlatform.ui->RequestQuit(0);
  }
}

void HandleEvent(const XEvent& event) {
  X11Saver& x = gX11Saver;
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.window == x.target && x.saverWindow == 0) {
        if (x.followsMonitors) {
          x.replanDue = true;  // the root itself: the screen's size changed
        } else {
          ResizeSaver(event.xconfigure.width, event.xconfigure.height);
        }
      }
      break;
    case DestroyNotify:
      // Whoever destroys the window drawn into (or our full-screen parent) ends the saver:
      // there is nothing left to draw into.
      if (x.saverWindow != 0 && event.xdestroywindow.window == x.saverWindow) {
        x.saverWindow = 0;  // and the child drawn into with it
        MarkTargetGone();
      } else if (event.xdestroywindow.window == x.target) {
        MarkTargetGone();
      }
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == x.deleteWindow) {
        gPlatform.ui->RequestQuit(0);
      }
      break;
    case KeyPress:
      if (x.mode == LinuxMode::OwnWindow) {
        XKeyEvent key = event.xkey;
        const KeySym symbol = XLookupKeysym(&key, 0);
        if (symbol == XK_Escape || symbol == XK_q || symbol == XK_Q) gPlatform.ui->RequestQuit(0);
      } else if (x.mode == LinuxMode::FullScreen) {
        EndByInput(InputEvent{InputKind::Key, 0, 0, 0});
      }
      break;
    case ButtonPress:
      if (x.mode == LinuxMode::FullScreen) {
        EndByInput(InputEvent{InputKind::Button, static_cast<int>(event.xbutton.button), 0, 0});
      }
      break;
    case MotionNotify:
      if (x.mode == LinuxMode::FullScreen) {
        EndByInput(InputEvent{InputKind::Motion, 0, event.xmotion.x_root, event.xmotion.y_root});
      }
      break;
    case FocusOut:
      // Grabs and moves of the focus inside our own windows are no loss of the focus.
      if (x.mode == LinuxMode::FullScreen && x.focusLossEnds && event.xfocus.mode != NotifyGrab &&
          event.xfocus.mode != NotifyUngrab && event.xfocus.detail != NotifyInferior &&
          event.xfocus.detail != NotifyPointer) {
        EndByInput(InputEvent{InputKind::FocusLoss, 0, 0, 0});
      }
      break;
    default:
      // A screen resized, an output plugged or a CRTC moved. (A monitor set by hand with
      // xrandr --setmonitor sends no event: that is taken up at the next screen change.)
      if (x.followsMonitors && x.randrEventBase >= 0 &&
          (event.type == x.randrEventBase + RRScreenChangeNotify ||
           event.type == x.randrEventBase + RRNotify)) {
        XEvent copy = event;
        XRRUpdateConfiguration(&copy);  // Xlib's idea of the screen's size follows
        x.replanDue = true;
      }
      break;
  }
}

// Until input arrives on the X connection or `seconds` pass; a signal (SIGTERM) ends it early,
// and the loop then looks at it at once.
void WaitForInput(Display* display, double seconds) {
  struct pollfd connection;
  connection.fd = ConnectionNumber(display);
  connection.events = POLLIN;
  connection.revents = 0;
  const int64_t nanoseconds = static_cast<int64_t>(seconds * 1e9);
  struct timespec wait;
  wait.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
  wait.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  ppoll(&connection, 1, &wait, nullptr);
}

// Someone else's window: the one to draw into, checked to exist. False for a bad id.
bool FindForeignTarget(const LinuxCommand& command, Window* window, std::string* error) {
  X11Saver& x = gX11Saver;
  uint32_t id = command.windowId;
  if (command.mode == LinuxMode::Root) {
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given == nullptr || *given == '\0') {
      *window = RootWindow(x.display, x.screen);
      return true;
    }
    if (!ParseWindowId(given, &id)) {
      *error = std::string("bad window id \"") + given + "\" in XSCREENSAVER_WINDOW";
      return false;
    }
  }
  XWindowAttributes attributes;
  const bool exists = XGetWindowAttributes(x.display, id, &attributes) != 0 && CheckX();
  if (!exists) {
    char text[64];
    std::snprintf(text, sizeof(text), "there is no window 0x%lx", static_cast<unsigned long>(id));
    *error = text;
    return false;
  }
  *window = id;
  return true;
}

// Makes the windows of -window and -s; false after the creation message.
bool CreateOwnWindows(const ChosenVisual& chosen) {
  X11Saver& x = gX11Saver;
  Display* d = x.display;
  const Window root = RootWindow(d, x.screen);
  const int screenWidth = DisplayWidth(d, x.screen);
  const int screenHeight = DisplayHeight(d, x.screen);

  x.colormap = XCreateColormap(d, root, chosen.visual->visual, AllocNone);
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof(attributes));
  attributes.colormap = x.colormap;
  attributes.border_pixel = 0;
  attributes.background_pixel = 0;

  if (x.mode == LinuxMode::OwnWindow) {
    attributes.event_mask = KeyPressMask | StructureNotifyMask;
    x.target = XCreateWindow(d, root, 0, 0, kOwnWindowWidth, kOwnWindowHeight, 0,
                             chosen.visual->depth, InputOutput, chosen.visual->visual,
                             CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    x.ownsTarget = true;
    if (!CheckX()) {
      x.target = 0;
      ShowCreationError("Sorry dude. Can't create the window.");
      return false;
    }
    XStoreName(d, x.target, "Sorvane 3D");
    XClassHint hint;
    hint.res_name = const_cast<char*>("sorvane3d");
    hint.res_class = const_cast<char*>("Sorvane3D");
    XSetClassHint(d, x.target, &hint);
    SetOwnerProperties(d, x.target);
    x.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, x.target, &x.deleteWindow, 1);
    XMapWindow(d, x.target);
    return true;
  }

  // -s: a black override-redirect window over the screen; the drawing in a child of it over the
  // planned monitors (the whole screen in span mode, the primary alone in primary mode).
  const ScreenRect area = SurfaceBounds(PlanScreen());
  x.blankCursor = MakeBlankCursor(d, root);
  XSetWindowAttributes parent;
  std::memset(&parent, 0, sizeof(parent));
  parent.override_redirect = True;
  parent.background_pixel = BlackPixel(d, x.screen);
  parent.cursor = x.blankCursor;
  parent.event_mask =
      KeyPressMask | ButtonPressMask | PointerMotionMask | FocusChangeMask | StructureNotifyMask;
  x.saverWindow = XCreateWindow(d, root, 0, 0, screenWidth, screenHeight, 0, CopyFromParent,
                                InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask, &parent);
  const bool parentMade = CheckX();
  if (parentMade) {
    x.target =
        XCreateWindow(d, x.saverWindow, area.left, area.top, area.right - area.left,
                      area.bottom - area.top, 0, chosen.visual->depth, InputOutput,
                      chosen.visual->visual, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    x.ownsTarget = true;
  }
  if (!parentMade || !CheckX()) {
    x.target = 0;
    ShowCreationError("Sorry dude. Can't create the window.");
    return false;
  }
  XStoreName(d, x.saverWindow, "Screen Saver");
  SetOwnerProperties(d, x.saverWindow);
  XMapWindow(d, x.target);
  XMapRaised(d, x.saverWindow);
  XEvent mapped;
  XIfEvent(d, &mapped, IsMapNotifyOf,
           reinterpret_cast<XPointer>(static_cast<uintptr_t>(x.saverWindow)));
  XSetInputFocus(d, x.saverWindow, RevertToParent, CurrentTime);
  // The first movement is measured from where the pointer is now, so a single jump ends the
  // saver; off this screen (False) the first movement only records.
  Window pointerRoot = 0, pointerChild = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(d, root, &pointerRoot, &pointerChild, &rootX, &rootY, &windowX, &windowY,
                    &buttons)) {
    x.input = StartFromPointer(rootX, rootY);
  }
  CheckX();
  return true;
}

// The scenes on the current context: one per planned monitor when following them, else one
// over the whole window drawn into. False when the core cannot start.
bool StartScenes() {
  X11Saver& x = gX11Saver;
  std::vector<MonitorSurface> plan;
  ScreenRect bounds;
  if (x.followsMonitors) {
    x.plan = PlanScreen();
    x.planScreen = ScreenBounds();
    plan = x.plan;
    bounds = DrawnBounds(plan);
  } else {
    XWindowAttributes drawn;
    XGetWindowAttributes(x.display, x.target, &drawn);
    bounds = ScreenRect{0, 0, drawn.width, drawn.height};
    plan.push_back(MonitorSurface{bounds, bounds, true});
  }
  return StartMonitorScenes(plan, bounds, x.common, &x.scenes);
}

bool SameSurfaces(const std::vector<MonitorSurface>& a, const std::vector<MonitorSurface>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].rect == b[i].rect) || !(a[i].overlayRect == b[i].overlayRect) ||
        a[i].drawsOverlays != b[i].drawsOverlays) {
      return false;
    }
  }
  return true;
}

// The screen or its outputs changed: when that changes the plan, our windows follow the screen
// and the scenes start afresh on the new plan, so that nothing is drawn for a monitor that has
// gone. An unchanged plan keeps the scenes running.
bool ReplanScenes() {
  X11Saver& x = gX11Saver;
  x.replanDue = false;
  const std::vector<MonitorSurface> plan = PlanScreen();
  const ScreenRect screen = ScreenBounds();
  if (screen == x.planScreen && SameSurfaces(plan, x.plan)) return true;
  StopMonitorScenes(&x.scenes);
  if (x.saverWindow != 0) {
    const ScreenRect area = SurfaceBounds(plan);
    XMoveResizeWindow(x.display, x.saverWindow, 0, 0, screen.right, screen.bottom);
    XMoveResizeWindow(x.display, x.target, area.left, area.top, area.right - area.left,
                      area.bottom - area.top);
    CheckX();
  }
  return StartScenes();
}

// Off in any of DPMS's dark states (standby and suspend are dark too); on without DPMS.
bool ReadDisplayOn() {
  X11Saver& x = gX11Saver;
  if (!x.dpms) return true;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (!DPMSInfo(x.display, &level, &enabled)) return true;
  return !enabled || level == DPMSModeOn;
}

// Where the first scene is on the screen: its monitor when following them, else the window drawn
// into (someone else's may sit anywhere on the root).
ScreenRect FirstSceneArea() {
  X11Saver& x = gX11Saver;
  if (x.followsMonitors && !x.plan.empty()) return x.plan[0].rect;
  XWindowAttributes drawn;
  if (XGetWindowAttributes(x.display, x.target, &drawn) == 0) return ScreenRect{};
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(x.display, x.target, RootWindow(x.display, x.screen), 0, 0, &rootX, &rootY,
                        &child);
  return ScreenRect{rootX, rootY, rootX + drawn.width, rootY + drawn.height};
}

// The refresh rate of the CRTC under the first scene; 0 when XRandR cannot say.
int ReadRefreshHz() {
  X11Saver& x = gX11Saver;
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(x.display, &eventBase, &errorBase)) return 0;
  XRRScreenResources* resources =
      XRRGetScreenResourcesCurrent(x.display, RootWindow(x.display, x.screen));
  if (resources == nullptr) return 0;
  std::vector<ScreenRect> crtcs;
  std::vector<RRMode> modes;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(x.display, resources, resources->crtcs[i]);
    if (crtc == nullptr) continue;
    if (crtc->mode != 0 && crtc->width > 0 && crtc->height > 0) {
      crtcs.push_back(ScreenRect{crtc->x, crtc->y, crtc->x + static_cast<int32_t>(crtc->width),
                                 crtc->y + static_cast<int32_t>(crtc->height)});
      modes.push_back(crtc->mode);
    }
    XRRFreeCrtcInfo(crtc);
  }
  int hz = 0;
  const int under = CrtcUnder(FirstSceneArea(), crtcs);
  for (int i = 0; under >= 0 && i < resources->nmode; ++i) {
    const XRRModeInfo& mode = resources->modes[i];
    if (mode.id != modes[static_cast<size_t>(under)]) continue;
    hz = ModeRefreshHz(mode.dotClock, mode.hTotal, mode.vTotal,
                       (mode.modeFlags & RR_DoubleScan) != 0, (mode.modeFlags & RR_Interlace) != 0);
  }
  XRRFreeScreenResources(resources);
  CheckX();
  return hz;
}

// Reads what is due (the display's state and the power source once a second, a round trip and
// a poll that does not wait; the refresh rate every few seconds, or at once when `refreshNow`)
// and tells the core what changed. While the display is off the core's wait is a second, so the
// loop comes back just when the display is due to be asked again.
void FollowPower(PowerWatch* watch, bool refreshNow) {
  X11Saver& x = gX11Saver;
  const double now = MonotonicSeconds();
  SaverPower power = x.power;
  if (now >= x.nextDisplayCheck) {
    x.nextDisplayCheck = now + kDisplayOffRecheck;
    power.displayOn = ReadDisplayOn();
    power.source = watch->Poll(now);
  }
  if (refreshNow || now >= x.nextRefreshCheck) {
    x.nextRefreshCheck = now + kPowerRecheck;
    power.refreshHz = ReadRefreshHz();
  }
  if (!x.powerTold || power.source != x.power.source || power.displayOn != x.power.displayOn ||
      power.refreshHz != x.power.refreshHz) {
    x.power = power;
    x.powerTold = true;
    SetSaverPower(power);
  }
}

void ReleaseX() {
  X11Saver& x = gX11Saver;
  if (x.display == nullptr) return;
  if (x.context != nullptr) {
    glXMakeCurrent(x.display, None, nullptr);
    glXDestroyContext(x.display, x.context);
  }
  ReleaseX11Egl(&x.egl);
  if (x.ownsTarget && x.target != 0) XDestroyWindow(x.display, x.target);
  if (x.saverWindow != 0) XDestroyWindow(x.display, x.saverWindow);
  if (x.colormap != 0) XFreeColormap(x.display, x.colormap);
  if (x.blankCursor != 0) XFreeCursor(x.display, x.blankCursor);
  XCloseDisplay(x.display);
  x = X11Saver{};
}

// An X colour channel (0..65535) as a setting's 0..255.
int EightBitChannel(unsigned short value) { return (value * 255 + 32767) / 65535; }

}  // namespace

int ModeRefreshHz(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool doubleScan,
                  bool interlace) {
  double lines = static_cast<double>(vTotal);
  if (doubleScan) lines *= 2.0;
  if (interlace) lines /= 2.0;
  const double pixels = static_cast<double>(hTotal) * lines;
  if (dotClock == 0 || pixels <= 0.0) return 0;
  return static_cast<int>(static_cast<double>(dotClock) / pixels + 0.5);
}

int CrtcUnder(const ScreenRect& area, const std::vector<ScreenRect>& crtcs) {
  int best = -1;
  int64_t bestArea = 0;
  for (size_t i = 0; i < crtcs.size(); ++i) {
    const ScreenRect& c = crtcs[i];
    const int64_t w = std::min(area.right, c.right) - std::max(area.left, c.left);
    const int64_t h = std::min(area.bottom, c.bottom) - std::max(area.top, c.top);
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = static_cast<int>(i);
    }
  }
  return best;
}

bool LooksLikeXWayland(const char* waylandDisplay, const std::vector<std::string>& outputNames) {
  if (waylandDisplay != nullptr && waylandDisplay[0] != '\0') return true;
  for (const std::string& name : outputNames) {
    if (name.rfind("XWAYLAND", 0) == 0) return true;
  }
  return false;
}

void ResolveX11ColorNames(LinuxCommand* command) {
  if (command->colorNames.empty() || command->mode == LinuxMode::Help ||
      command->mode == LinuxMode::Invalid || command->mode == LinuxMode::BadOption ||
      command->mode == LinuxMode::Render) {
    return;
  }
  // Without a display the names stay unread: the mode then fails on the display itself.
  Display* display =
      XOpenDisplay(command->displayName.empty() ? nullptr : command->displayName.c_str());
  if (display == nullptr) return;
  // The names xscreensaver's own colour options take: the server's database, as for any client.
  const Colormap colormap = DefaultColormap(display, DefaultScreen(display));
  ResolveColorNames(command, [display, colormap](const std::string& name, int channels[3]) {
    XColor color;
    if (XParseColor(display, colormap, name.c_str(), &color) == 0) return false;
    channels[0] = EightBitChannel(color.red);
    channels[1] = EightBitChannel(color.green);
    channels[2] = EightBitChannel(color.blue);
    return true;
  });
  XCloseDisplay(display);
}

int RunX11Saver(const LinuxCommand& command) {
  // A daemon shows a crash for any failure, so values typed wrong on its page only warn.
  for (const std::string& warning : command.warnings) {
    std::fprintf(stderr, "sorvane3d: %s; ignored, the stored value is kept\n", warning.c_str());
  }
  X11Saver& x = gX11Saver;
  x = X11Saver{};
  x.mode = command.mode;
  x.display = XOpenDisplay(command.displayName.empty() ? nullptr : command.displayName.c_str());
  if (x.display == nullptr) {
    // This says more than the creation message would, so it comes alone.
    std::fprintf(stderr, "sorvane3d: cannot open the display \"%s\"\n",
                 command.displayName.empty() ? XDisplayName(nullptr) : command.displayName.c_str());
    return kExitCreateFailed;
  }
  XSetErrorHandler(RecordXError);
  int glxErrorBase = 0, glxEventBase = 0;
  const bool hasGlx = glXQueryExtension(x.display, &glxErrorBase, &glxEventBase);
  if (hasGlx) x.glxBadDrawable = glxErrorBase + kGlxBadDrawable;
  x.screen = DefaultScreen(x.display);

  // Only -s ends on a focus loss; the other modes need not ask the server for its outputs.
  x.focusLossEnds = command.mode != LinuxMode::FullScreen ||
                    !LooksLikeXWayland(std::getenv("WAYLAND_DISPLAY"),
                                       ReadOutputNames(x.display, RootWindow(x.display, x.screen)));

  // Settings first: "Attempt Stretch" places the full-screen window.
  LoadSaverSettings();
  const bool foreign = command.mode == LinuxMode::Root || command.mode == LinuxMode::WindowId ||
                       command.mode == LinuxMode::Preview;

  VisualID requiredVisual = 0;
  if (foreign) {
    std::string error;
    if (!FindForeignTarget(command, &x.target, &error)) {
      std::fprintf(stderr, "sorvane3d: %s\n", error.c_str());
      ReleaseX();
      return kExitBadMode;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(x.display, x.target, &attributes);
    requiredVisual = XVisualIDFromVisual(attributes.visual);
    // Only the structure events: its resizes and its end. Input stays with its owner.
    XSelectInput(x.display, x.target, StructureNotifyMask);
    CheckX();
  }

  ChosenVisual chosen;
  // Without GLX the same desktop GL may still come through EGL on the X display.
  x.usesEgl = !hasGlx;
  if (x.usesEgl && !ChooseX11EglVisual(x.display, requiredVisual, &x.egl, &chosen.visual)) {
    ShowCreationError(
        "Sorry dude. Can't set the pixel format: the display has no GLX (OpenGL) extension.");
    ReleaseX();
    return kExitCreateFailed;
  }
  if (!x.usesEgl && !ChooseVisual(x.display, x.screen, requiredVisual, &chosen)) {
    ShowCreationError("Sorry dude. Can't set the pixel format.");
    ReleaseX();
    return kExitCreateFailed;
  }
  if (!foreign && !CreateOwnWindows(chosen)) {
    XFree(chosen.visual);
    ReleaseX();
    return kExitCreateFailed;
  }

  if (x.usesEgl) {
    XFree(chosen.visual);
    if (!StartX11EglContext(&x.egl, x.target) || !CheckX()) {
      ShowCreationError("Sorry dude. Can't get a rendering context.");
      ReleaseX();
      return kExitCreateFailed;
    }
  } else {
    x.context = chosen.config != nullptr
                    ? glXCreateNewContext(x.display, chosen.config, GLX_RGBA_TYPE, nullptr, True)
                    : glXCreateContext(x.display, chosen.visual, nullptr, True);
    XFree(chosen.visual);
  }
  if (!x.usesEgl && (!CheckX() || x.context == nullptr)) {
    ShowCreationError("Sorry dude. Can't get a rendering context.");
    ReleaseX();
    return kExitCreateFailed;
  }
  if (!x.usesEgl && (!glXMakeCurrent(x.display, x.target, x.context) || !CheckX())) {
    ShowCreationError("Sorry dude. Can't activate the RC.");
    ReleaseX();
    return kExitCreateFailed;
  }
  GlxSwap swap;
  gPlatform.surface = &swap;
  // In someone else's window the mouse is theirs (a screen-saver daemon ends the hack on any
  // input); the preview switches mouse control off by itself.
  XInputMouse mouse(command.displayName);
  gPlatform.mouse = foreign ? nullptr : &mouse;

  SaverStart& start = x.common;
  start.previewMode = command.mode == LinuxMode::Preview;
  start.showFrameRate = command.showFps;
  start.mouseBelongsToOthers = foreign && command.mode != LinuxMode::Preview;
  start.loadPicturesOffThread = true;
  start.systemAsksLessMotion = SystemAsksForLessMotion();
  start.seed = LinuxRunSeed(static_cast<uint64_t>(x.target));
  // A daemon that runs a hack per monitor gives each its own window; only our own full screen
  // and a bare root cover several monitors.
  const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
  const bool bareRoot = command.mode == LinuxMode::Root &&
                        (daemonWindow == nullptr || *daemonWindow == '\0') &&
                        x.target == RootWindow(x.display, x.screen);
  x.followsMonitors = command.mode == LinuxMode::FullScreen || bareRoot;
  int randrErrorBase = 0;
  if (x.followsMonitors && XRRQueryExtension(x.display, &x.randrEventBase, &randrErrorBase)) {
    XRRSelectInput(x.display, RootWindow(x.display, x.screen),
                   RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
    CheckX();
  } else {
    x.randrEventBase = -1;
  }
  if (!StartScenes()) {
    ShowCreationError("Sorry dude. Can't start the saver.");
    gPlatform.surface = nullptr;
    gPlatform.mouse = nullptr;
    ReleaseX();
    return kExitCreateFailed;
  }
  if (!x.usesEgl) EnableVerticalSync(x.display, x.screen, x.target);
  int dpmsEvent = 0, dpmsError = 0;
  x.dpms = DPMSQueryExtension(x.display, &dpmsEvent, &dpmsError) && DPMSCapable(x.display);
  PowerWatch powerWatch;
  FollowPower(&powerWatch, true);

  gEventLoop.quitRequested = false;
  gEventLoop.quitCode = 0;
  while (!LoopShouldEnd()) {
    while (XPending(x.display) > 0) {
      XEvent event;
      XNextEvent(x.display, &event);
      HandleEvent(event);
    }
    if (LoopShouldEnd()) break;
    const bool replanned = x.replanDue;
    if (x.replanDue && !ReplanScenes()) {
      ShowCreationError("Sorry dude. Can't start the saver.");
      gPlatform.ui->RequestQuit(kExitCreateFailed);
      continue;
    }
    FollowPower(&powerWatch, replanned);
    // "MaxFPS": events are handled all through the wait, and again between any two frames.
    const double wait = SaverFrameWait();
    if (command.showFps) ReportFrameRateChange(gRatePolicy.inputs, -1, &x.rateReport);
    if (wait > 0.0) {
      WaitForInput(x.display, wait);
      continue;
    }
    RunMonitorScenesFrame(&x.scenes);
  }

  // The scenes go first, while the context is current.
  StopMonitorScenes(&x.scenes);
  gPlatform.surface = nullptr;
  gPlatform.mouse = nullptr;
  ReleaseX();
  const int status = gEventLoop.quitRequested ? gEventLoop.quitCode : kExitOk;
  // A daemon's hack ends by the SIGTERM that stopped it, as the daemon expects; a person's run
  // (-s, -window) keeps its exit code.
  if (command.daemon && status == kExitOk) EndByStopSignalForDaemon();
  return status;
}
