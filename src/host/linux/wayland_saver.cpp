#include "host/linux/wayland_saver.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/font_glyphs.h"
#include "host/close_on_input.h"
#include "host/frame_clock.h"
#include "host/frame_pacing.h"
#include "host/frame_rate.h"
#include "host/linux/egl_config.h"
#include "host/linux/power_report.h"
#include "host/linux/power_source.h"
#include "host/linux/system_services.h"
#include "host/saver_core.h"
#include "host/saver_mode.h"
#include "host/scene.h"
#include "rain/textures.h"
#include "settings/run_options.h"
#include "settings/saver_settings.h"

// The system's headers last: GDK's and EGL's macros would clash with names in ours.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <gtk-layer-shell/gtk-layer-shell.h>
#include <gtk/gtk.h>
#include <wayland-client.h>
#include <wayland-egl.h>

namespace {

// One output's saver. Each has its own GL context, so that an output that comes or goes starts or
// stops its scene without touching the others': the textures, the glyphs, the frame clock and the
// pacing are process-wide records, so each output keeps its own and trades them in with its scene.
struct Output {
  GdkMonitor* monitor = nullptr;
  GtkWidget* window = nullptr;
  int index = 0;  // in the order the outputs came; 0 draws the overlays
  int width = 0;  // the surface's size, logical pixels (0: not configured yet)
  int height = 0;
  int scale = 1;         // the output's buffer scale
  bool resized = false;  // width, height or scale changed since the scene last heard
  bool gone = false;     // its output went, or the compositor closed its surface
  // GL draws into a subsurface of its own over the whole of GTK's surface: GTK attaches buffers to
  // its own surface whenever it repaints, and they would take the place of GL's frames.
  wl_surface* surface = nullptr;
  wl_subsurface* subsurface = nullptr;
  wl_egl_window* eglWindow = nullptr;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
  wl_callback* frame = nullptr;  // the compositor's go-ahead for the next frame, still awaited
  double frameAskedAt = 0.0;     // when it was asked for, seconds of the monotonic clock
  bool started = false;
  Scene scene;
  GlyphTextures textures;
  FontGlyphs glyphs;
  FrameClock clock;
  FramePacer pacer;
  RatePolicy ratePolicy;  // each output's rate follows its own refresh rate and display
  // What the output's rate was last told (SetSaverPower), and what --fps last said of it.
  SaverPower power;
  bool powerTold = false;
  FrameRateReport rateReport;
};

struct WaylandSaver {
  bool layerShell = false;
  wl_compositor* compositor = nullptr;        // GDK's
  wl_subcompositor* subcompositor = nullptr;  // ours, bound on a queue of our own
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  std::vector<std::unique_ptr<Output>> outputs;
  int nextIndex = 0;
  CloseOnInput input;
  bool showFps = false;
  bool lessMotion = false;  // the system asks for less motion: every output's run is calm
  bool failed = false;      // an output's surface or context could not be made
  PowerSource source = PowerSource::Mains;
  double nextPowerCheck = 0.0;
};

WaylandSaver gWayland;

// The output whose scene runs now, and whose surface the swap presents.
Output* gCurrent = nullptr;

class EglSwap : public GlSurfaceOps {
 public:
  void SwapBuffers() override {
    if (gCurrent != nullptr) eglSwapBuffers(gWayland.display, gCurrent->eglSurface);
  }
};

void TradeRecords(Output& o) {
  SwapScene(o.scene);
  std::swap(gTextures, o.textures);
  std::swap(gFontGlyphs, o.glyphs);
  std::swap(gFrameClock, o.clock);
  std::swap(gFramePacer, o.pacer);
  std::swap(gRatePolicy, o.ratePolicy);
}

// Makes the output's scene the running one, on its context.
void Enter(Output& o) {
  TradeRecords(o);
  eglMakeCurrent(gWayland.display, o.eglSurface, o.eglSurface, o.context);
  gCurrent = &o;
}

void Leave(Output& o) {
  TradeRecords(o);
  gCurrent = nullptr;
}

void EndByInput(const InputEvent& input) {
  if (InputEndsSaver(&gWayland.input, input, gRunOptions.mouseControl)) {
    gPlatform.ui->RequestQuit(0);
  }
}

// A pointer position on the desktop: the output's place plus the place on its surface, so that a
// pointer crossing from one output to the next is measured as one movement.
void DesktopPosition(const Output& o, double x, double y, int* desktopX, int* desktopY) {
  GdkRectangle place{};
  if (o.monitor != nullptr) gdk_monitor_get_geometry(o.monitor, &place);
  *desktopX = place.x + static_cast<int>(x);
  *desktopY = place.y + static_cast<int>(y);
}

gboolean OnKey(GtkWidget*, GdkEvent*, gpointer) {
  EndByInput(InputEvent{InputKind::Key, 0, 0, 0});
  return TRUE;
}

gboolean OnButton(GtkWidget*, GdkEvent* event, gpointer) {
  EndByInput(InputEvent{InputKind::Button, static_cast<int>(event->button.button), 0, 0});
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEvent* event, gpointer data) {
  int x = 0, y = 0;
  DesktopPosition(*static_cast<Output*>(data), event->motion.x, event->motion.y, &x, &y);
  EndByInput(InputEvent{InputKind::Motion, 0, x, y});
  return TRUE;
}

// The pointer arriving on a surface says where it is: the first arrival only records, a later one
// (onto another output) is a movement like any other.
gboolean OnEnter(GtkWidget*, GdkEvent* event, gpointer data) {
  int x = 0, y = 0;
  DesktopPosition(*static_cast<Output*>(data), event->crossing.x, event->crossing.y, &x, &y);
  if (!gWayland.input.hasLastPosition) {
    gWayland.input = StartFromPointer(x, y);
  } else {
    EndByInput(InputEvent{InputKind::Motion, 0, x, y});
  }
  return FALSE;
}

gboolean OnConfigure(GtkWidget* widget, GdkEvent* event, gpointer data) {
  Output& o = *static_cast<Output*>(data);
  const int scale = gtk_widget_get_scale_factor(widget);
  if (event->configure.width != o.width || event->configure.height != o.height ||
      scale != o.scale) {
    o.width = event->configure.width;
    o.height = event->configure.height;
    o.scale = scale;
    o.resized = true;
  }
  return FALSE;
}

void OnScaleChanged(GObject*, GParamSpec*, gpointer data) {
  Output& o = *static_cast<Output*>(data);
  const int scale = gtk_widget_get_scale_factor(o.window);
  if (scale != o.scale) {
    o.scale = scale;
    o.resized = true;
  }
}

// The compositor closes a layer surface when its output goes (gtk-layer-shell then asks the
// window to close): the surface stays ours until the loop takes the scene down. A full-screen
// window that is asked to close ends the saver.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  if (gWayland.layerShell) {
    static_cast<Output*>(data)->gone = true;
  } else {
    gPlatform.ui->RequestQuit(0);
  }
  return TRUE;
}

// GTK draws nothing: every pixel is GL's.
gboolean OnDraw(GtkWidget*, cairo_t*, gpointer) { return TRUE; }

void AddOutput(GdkDisplay* display, GdkMonitor* monitor) {
  auto output = std::make_unique<Output>();
  Output& o = *output;
  o.monitor = monitor;
  o.index = gWayland.nextIndex++;
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  o.window = GTK_WIDGET(window);
  gtk_window_set_title(window, "Sorvane 3D");
  gtk_widget_set_app_paintable(o.window, TRUE);
  gtk_widget_add_events(o.window, GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK);
  g_signal_connect(o.window, "key-press-event", G_CALLBACK(OnKey), &o);
  g_signal_connect(o.window, "button-press-event", G_CALLBACK(OnButton), &o);
  g_signal_connect(o.window, "motion-notify-event", G_CALLBACK(OnMotion), &o);
  g_signal_connect(o.window, "enter-notify-event", G_CALLBACK(OnEnter), &o);
  g_signal_connect(o.window, "configure-event", G_CALLBACK(OnConfigure), &o);
  g_signal_connect(o.window, "notify::scale-factor", G_CALLBACK(OnScaleChanged), &o);
  g_signal_connect(o.window, "delete-event", G_CALLBACK(OnDelete), &o);
  g_signal_connect(o.window, "draw", G_CALLBACK(OnDraw), &o);
  if (gWayland.layerShell) {
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, "sorvane3d");
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    gtk_layer_set_monitor(window, monitor);
    for (GtkLayerShellEdge edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                                   GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
      gtk_layer_set_anchor(window, edge, TRUE);
    }
    gtk_layer_set_exclusive_zone(window, -1);
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  } else {
    GdkRectangle place{};
    gdk_monitor_get_geometry(monitor, &place);
    gtk_window_set_default_size(window, place.width, place.height);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      if (gdk_display_get_monitor(display, i) == monitor) {
        gtk_window_fullscreen_on_monitor(window, gdk_display_get_default_screen(display), i);
      }
    }
  }
  gtk_widget_show(o.window);
  GdkWindow* surface = gtk_widget_get_window(o.window);
  GdkCursor* blank = gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR);
  gdk_window_set_cursor(surface, blank);
  g_object_unref(blank);
  gWayland.outputs.push_back(std::move(output));
}

void OnMonitorAdded(GdkDisplay* display, GdkMonitor* monitor, gpointer) {
  AddOutput(display, monitor);
}

void OnMonitorRemoved(GdkDisplay*, GdkMonitor* monitor, gpointer) {
  for (auto& o : gWayland.outputs) {
    if (o->monitor == monitor) {
      o->gone = true;
      o->monitor = nullptr;
    }
  }
}

void FrameDone(void* data, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  static_cast<Output*>(data)->frame = nullptr;
}

const wl_callback_listener kFrameListener = {FrameDone};

void ShowCreationError(const char* text) {
  gPlatform.ui->ShowMessage(MessageSource::Program, "Error Creating Window", text,
                            MessageIcon::Error);
}

// The surface, context and scene of an output GTK has configured. False after the message.
bool StartOutput(Output& o) {
  WaylandSaver& w = gWayland;
  wl_surface* parent = gdk_wayland_window_get_wl_surface(gtk_widget_get_window(o.window));
  if (parent != nullptr) o.surface = wl_compositor_create_surface(w.compositor);
  if (o.surface != nullptr) {
    o.subsurface = wl_subcompositor_get_subsurface(w.subcompositor, o.surface, parent);
  }
  if (o.subsurface == nullptr) {
    ShowCreationError("Sorry dude. Can't create the window.");
    return false;
  }
  // Its frames show as they are swapped, not when GTK next commits; input goes to GTK's surface.
  wl_subsurface_set_position(o.subsurface, 0, 0);
  wl_subsurface_place_above(o.subsurface, parent);
  wl_subsurface_set_desync(o.subsurface);
  wl_region* noInput = wl_compositor_create_region(w.compositor);
  wl_surface_set_input_region(o.surface, noInput);
  wl_region_destroy(noInput);
  // The subsurface joins at its parent's next commit: GTK's repaint makes one.
  gtk_widget_queue_draw(o.window);
  const int width = o.width * o.scale, height = o.height * o.scale;
  wl_surface_set_buffer_scale(o.surface, o.scale);
  o.eglWindow = wl_egl_window_create(o.surface, width, height);
  if (o.eglWindow != nullptr) {
    o.eglSurface = eglCreateWindowSurface(
        w.display, w.config, reinterpret_cast<EGLNativeWindowType>(o.eglWindow), nullptr);
  }
  if (o.eglSurface == EGL_NO_SURFACE) {
    ShowCreationError("Sorry dude. Can't set the pixel format.");
    return false;
  }
  o.context = eglCreateContext(w.display, w.config, EGL_NO_CONTEXT, nullptr);
  if (o.context == EGL_NO_CONTEXT) {
    ShowCreationError("Sorry dude. Can't get a rendering context.");
    return false;
  }
  if (!eglMakeCurrent(w.display, o.eglSurface, o.eglSurface, o.context)) {
    ShowCreationError("Sorry dude. Can't activate the RC.");
    return false;
  }
  // The frame callbacks and "MaxFPS" pace the frames, never a blocking swap.
  eglSwapInterval(w.display, 0);
  o.resized = false;

  SaverStart start;
  start.drawingArea = DrawingArea{0, 0, width, height};
  start.showFrameRate = w.showFps;
  start.drawsOverlays = o.index == 0 || gSettings.overlaysOnEveryMonitor != 0;
  start.loadPicturesOffThread = true;
  // The output's index in the seed: outputs started in one instant still draw rains of their own.
  start.seed = LinuxRunSeed(static_cast<uint64_t>(o.index));
  start.systemAsksLessMotion = w.lessMotion;
  Enter(o);
  const bool started = StartSaver(start);
  Leave(o);
  if (!started) {
    ShowCreationError("Sorry dude. Can't start the saver.");
    return false;
  }
  o.started = true;
  return true;
}

void StopOutput(Output& o) {
  WaylandSaver& w = gWayland;
  if (o.frame != nullptr) wl_callback_destroy(o.frame);
  o.frame = nullptr;
  if (o.started) {
    Enter(o);
    StopSaver();
    Leave(o);
    o.started = false;
  }
  eglMakeCurrent(w.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (o.context != EGL_NO_CONTEXT) eglDestroyContext(w.display, o.context);
  if (o.eglSurface != EGL_NO_SURFACE) eglDestroySurface(w.display, o.eglSurface);
  if (o.eglWindow != nullptr) wl_egl_window_destroy(o.eglWindow);
  if (o.subsurface != nullptr) wl_subsurface_destroy(o.subsurface);
  if (o.surface != nullptr) wl_surface_destroy(o.surface);
  o.context = EGL_NO_CONTEXT;
  o.eglSurface = EGL_NO_SURFACE;
  o.eglWindow = nullptr;
  o.subsurface = nullptr;
  o.surface = nullptr;
  if (o.window != nullptr) gtk_widget_destroy(o.window);
  o.window = nullptr;
}

// Starts what GTK has configured, follows new sizes and takes down what went.
void FollowOutputs() {
  WaylandSaver& w = gWayland;
  for (auto& o : w.outputs) {
    if (o->gone || w.failed) continue;
    if (!o->started) {
      if (o->width > 0 && o->height > 0 && !StartOutput(*o)) w.failed = true;
    } else if (o->resized) {
      o->resized = false;
      const int width = o->width * o->scale, height = o->height * o->scale;
      wl_surface_set_buffer_scale(o->surface, o->scale);
      wl_egl_window_resize(o->eglWindow, width, height, 0, 0);
      Enter(*o);
      ResizeSaver(width, height);
      Leave(*o);
    }
  }
  for (size_t i = 0; i < w.outputs.size();) {
    if (w.outputs[i]->gone) {
      StopOutput(*w.outputs[i]);
      w.outputs.erase(w.outputs.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// A compositor sends no frame callbacks to a surface it does not show (its output's display off,
// the surface covered): one awaited for longer than this means the display is off for it.
constexpr double kHiddenAfter = 1.0;

// Each output's display state (from its frame callbacks), its refresh rate (the output's mode,
// in millihertz) and the power source: told to the output's rate when they change.
void FollowPower(PowerWatch* watch) {
  WaylandSaver& w = gWayland;
  const double now = MonotonicSeconds();
  const bool powerDue = now >= w.nextPowerCheck;
  if (powerDue) {
    w.nextPowerCheck = now + kDisplayOffRecheck;
    w.source = watch->Poll(now);
  }
  for (auto& o : w.outputs) {
    if (!o->started) continue;
    SaverPower power = o->power;
    power.source = w.source;
    // A callback that came back says the surface shows again.
    power.displayOn = o->frame == nullptr || now - o->frameAskedAt <= kHiddenAfter;
    if ((powerDue || !o->powerTold) && o->monitor != nullptr) {
      power.refreshHz = (gdk_monitor_get_refresh_rate(o->monitor) + 500) / 1000;
    }
    if (o->powerTold && power.source == o->power.source && power.displayOn == o->power.displayOn &&
        power.refreshHz == o->power.refreshHz) {
      continue;
    }
    o->power = power;
    o->powerTold = true;
    Enter(*o);
    SetSaverPower(power);
    if (w.showFps) { ReportFrameRateChange(gRatePolicy.inputs, o->index, &o->rateReport); }
    Leave(*o);
  }
}

// Draws every output the compositor is ready for and "MaxFPS" allows. Answers the seconds until
// the next output may draw (0: one waits only for its frame callback, or none is started).
double DrawReadyOutputs() {
  double nextWait = 0.0;
  for (auto& o : gWayland.outputs) {
    if (!o->started || o->frame != nullptr) continue;
    Enter(*o);
    const double wait = SaverFrameWait();
    if (gWayland.showFps) { ReportFrameRateChange(gRatePolicy.inputs, o->index, &o->rateReport); }
    if (wait > 0.0) {
      if (nextWait == 0.0 || wait < nextWait) nextWait = wait;
    } else {
      o->frame = wl_surface_frame(o->surface);
      o->frameAskedAt = MonotonicSeconds();
      wl_callback_add_listener(o->frame, &kFrameListener, o.get());
      RunSaverFrame();
    }
    Leave(*o);
  }
  return nextWait;
}

gboolean WakeUp(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

// Handles events until one arrives or `seconds` pass (0: as long as `longest`). A signal ends the
// poll early: SIGTERM, SIGINT and SIGHUP through the main context itself (StopOnSignal); and so
// that another arriving just before the poll is seen soon, no wait is longer than `longest`.
void WaitOnEvents(double seconds, double longest) {
  const double limit = seconds <= 0.0 || seconds > longest ? longest : seconds;
  bool fired = false;
  const guint source = g_timeout_add(static_cast<guint>(limit * 1000.0 + 0.999), WakeUp, &fired);
  g_main_context_iteration(nullptr, TRUE);
  if (!fired) g_source_remove(source);
}

// Whether every output that runs is hidden: nothing is drawn until a callback or an event comes.
bool AllOutputsHidden() {
  bool any = false;
  for (const auto& o : gWayland.outputs) {
    if (!o->started) continue;
    if (o->power.displayOn) return false;
    any = true;
  }
  return any;
}

gboolean StopOnSignal(gpointer signal) {
  gEventLoop.stopSignal = GPOINTER_TO_INT(signal);
  return G_SOURCE_CONTINUE;
}

// An EGL configuration for windows, desktop GL, 8 bits a colour, without alpha (an alpha channel
// would let the compositor blend the desktop through the rain), the deepest depth buffer first.
bool ChooseConfig(EGLDisplay display, EGLConfig* chosen) {
  EGLint count = 0;
  if (!eglChooseConfig(display, kEglWindowConfig, nullptr, 0, &count) || count <= 0) return false;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglChooseConfig(display, kEglWindowConfig, configs.data(), count, &count);
  int bestDepth = -1;
  for (EGLint i = 0; i < count; ++i) {
    EGLint alpha = 0, depth = 0;
    eglGetConfigAttrib(display, configs[static_cast<size_t>(i)], EGL_ALPHA_SIZE, &alpha);
    eglGetConfigAttrib(display, configs[static_cast<size_t>(i)], EGL_DEPTH_SIZE, &depth);
    if (alpha == 0 && depth > bestDepth) {
      bestDepth = depth;
      *chosen = configs[static_cast<size_t>(i)];
    }
  }
  return bestDepth >= 0;
}

bool StartEgl(GdkDisplay* gdkDisplay) {
  WaylandSaver& w = gWayland;
  wl_display* display = gdk_wayland_display_get_wl_display(gdkDisplay);
  w.display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
  EGLint major = 0, minor = 0;
  if (w.display == EGL_NO_DISPLAY || !eglInitialize(w.display, &major, &minor)) {
    w.display = EGL_NO_DISPLAY;
    ShowCreationError("Sorry dude. Can't get a rendering context.");
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_API) || !ChooseConfig(w.display, &w.config)) {
    ShowCreationError("Sorry dude. Can't set the pixel format.");
    return false;
  }
  return true;
}

void OnGlobal(void* found, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(found) = true;
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

void OnSubcompositor(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
    gWayland.subcompositor = static_cast<wl_subcompositor*>(
        wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  }
}

const wl_registry_listener kSubcompositorListener = {OnSubcompositor, OnGlobalRemoved};

// GDK binds no subcompositor for us to use: one of our own, through a registry on a queue of our
// own, so that GDK's handlers never see its events.
bool BindSubcompositor(wl_display* display) {
  wl_event_queue* queue = wl_display_create_queue(display);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_registry_add_listener(registry, &kSubcompositorListener, nullptr);
  wl_display_roundtrip_queue(display, queue);
  wl_registry_destroy(registry);
  if (gWayland.subcompositor != nullptr) {
    // Its requests have no answers, so it can go back to the default queue.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(gWayland.subcompositor), nullptr);
  }
  wl_event_queue_destroy(queue);
  return gWayland.subcompositor != nullptr;
}

}  // namespace

bool WaylandOffersLayerShell() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  bool found = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &found);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return found;
}

int RunWaylandSaver(const LinuxCommand& command) {
  WaylandSaver& w = gWayland;
  w = WaylandSaver{};
  w.showFps = command.showFps;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  gdk_set_allowed_backends("wayland");
  if (name == nullptr || *name == '\0' || !gtk_init_check(nullptr, nullptr)) {
    // This says more than the creation message would, so it comes alone.
    std::fprintf(stderr, "sorvane3d: cannot connect to the Wayland display \"%s\"\n",
                 name != nullptr ? name : "");
    return kExitCreateFailed;
  }
  GdkDisplay* display = gdk_display_get_default();
  // Asked of the compositor ourselves: gtk-layer-shell's own answer comes with a warning.
  w.layerShell = WaylandOffersLayerShell();
  w.compositor = gdk_wayland_display_get_wl_compositor(display);
  if (w.compositor == nullptr || !BindSubcompositor(gdk_wayland_display_get_wl_display(display))) {
    ShowCreationError("Sorry dude. Can't create the window.");
    return kExitCreateFailed;
  }

  LoadSaverSettings();
  // Wayland lets no client read the mouse's own motion, so "Mouse Control" has nothing to read.
  SwitchOffForRun(&RunOptions::mouseControl);
  w.lessMotion = SystemAsksForLessMotion();  // asked once: the portal may take a while to answer
  if (!StartEgl(display)) {
    if (w.display != EGL_NO_DISPLAY) eglTerminate(w.display);
    return kExitCreateFailed;
  }
  EglSwap swap;
  gPlatform.surface = &swap;
  gPlatform.mouse = nullptr;

  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    AddOutput(display, gdk_display_get_monitor(display, i));
  }
  const gulong added =
      g_signal_connect(display, "monitor-added", G_CALLBACK(OnMonitorAdded), nullptr);
  const gulong removed =
      g_signal_connect(display, "monitor-removed", G_CALLBACK(OnMonitorRemoved), nullptr);

  PowerWatch powerWatch;
  // The stop signals wake the main context's poll, so that a hidden saver can sleep long.
  std::vector<guint> signalSources;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    signalSources.push_back(g_unix_signal_add(signal, StopOnSignal, GINT_TO_POINTER(signal)));
  }
  gEventLoop.quitRequested = false;
  gEventLoop.quitCode = 0;
  while (!LoopShouldEnd() && !w.failed) {
    while (g_main_context_iteration(nullptr, FALSE)) {}
    if (LoopShouldEnd()) break;
    FollowOutputs();
    if (w.failed) break;
    FollowPower(&powerWatch);
    const double wait = DrawReadyOutputs();
    // Drawn frames are sent at once; then wait for a frame callback, "MaxFPS" or input.
    gdk_display_flush(display);
    // Hidden everywhere, the loop wakes for events, signals and the once-a-second look at the
    // power; drawing, every 50 ms at least.
    WaitOnEvents(wait, AllOutputsHidden() ? kDisplayOffRecheck : 0.05);
  }
  for (guint source : signalSources) g_source_remove(source);
  InstallStopSignalHandlers();  // GLib gave the signals back to their defaults

  g_signal_handler_disconnect(display, added);
  g_signal_handler_disconnect(display, removed);
  for (auto& o : w.outputs) StopOutput(*o);
  w.outputs.clear();
  gPlatform.surface = nullptr;
  eglMakeCurrent(w.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglTerminate(w.display);
  wl_subcompositor_destroy(w.subcompositor);
  gdk_display_flush(display);
  if (w.failed) return kExitCreateFailed;
  return gEventLoop.quitRequested ? gEventLoop.quitCode : kExitOk;
}
