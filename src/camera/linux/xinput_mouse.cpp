/*
 * Gathers raw XInput 2 events from the mouse's own X connection into running totals of movement
 * and a table of pressed buttons. The four setup steps run in order, each relying on the one
 * before, then Acquire clears the totals and allows reading. ReadState drains the event queue
 * through TakeEvent, which asks Axes how the sending device's valuators are to be read and adds
 * the result to the totals. Once the master pointer is removed, reads report InputLost until
 * Acquire finds another.
 */
#include "camera/linux/xinput_mouse.h"

#include <cmath>
#include <cstring>
#include <utility>

// Xlib last: its macros (None, Status, ...) would clash with names in our headers.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

constexpr double kWheelNotch = 120.0;
constexpr uint8_t kPressed = 0x80;

// The error of a request made under TrapErrors (the handler is the process's, so it is set only
// around the request and put back).
struct XErrorTrap {
  int code = 0;
};
XErrorTrap gXErrorTrap;

int RecordTrappedError(Display*, XErrorEvent* event) {
  // Returning normally keeps the process alive, since Xlib's default handler would exit.
  gXErrorTrap.code = event->error_code;
  return 0;
}

// The first master pointer's id, or 0.
int FirstMasterPointer(Display* display) {
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(display, XIAllMasterDevices, &count);
  int found = 0;
  for (int i = 0; info != nullptr && i < count && found == 0; ++i) {
    if (info[i].use == XIMasterPointer && info[i].enabled) found = info[i].deviceid;
  }
  if (info != nullptr) XIFreeDeviceInfo(info);
  return found;
}

// A button's place in the state: X's 1 left, 3 right, 2 middle; -1 for the others.
int ButtonIndex(int xButton) {
  switch (xButton) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 2:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

// With scale 0.5, absolute values 100, 110 and 104 give 0, 5 and -3. A relative value leaves
// hasLast and last alone.
double ValuatorChange(bool absolute, double scale, double value, bool* hasLast, double* last) {
  if (!absolute) return value;
  const double change = *hasLast ? (value - *last) * scale : 0.0;
  *hasLast = true;
  *last = value;
  return change;
}

// The sign flips because a positive increment scrolls down: with increment 15, a change of -30
// gives 240. The increment must not be 0; Axes drops such scroll axes.
double ScrollCounts(double change, double increment) { return -change / increment * kWheelNotch; }

int32_t TakeWholeCounts(double* amount) {
  // Truncation goes towards zero: 2.7 yields 2 and keeps 0.7, -2.7 yields -2 and keeps -0.7, so
  // slow movement adds up. The whole part is subtracted before the clamp, so any excess over the
  // range is dropped, not carried over.
  const double whole = std::trunc(*amount);
  *amount -= whole;
  if (whole > 2147483647.0) return 2147483647;
  if (whole < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(whole);
}

XInputMouse::XInputMouse(std::string displayName) : displayName_(std::move(displayName)) {}

bool XInputMouse::CreateInput() {
  display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
  if (display_ == nullptr) return false;
  int event = 0, error = 0;
  int major = 2, minor = 2;  // 2.1 and later deliver raw events whatever is grabbed
  // This call also fills opcode_, by which TakeEvent recognises its events.
  if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
      XIQueryVersion(display_, &major, &minor) != Success || major < 2) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return false;
  }
  return true;
}

bool XInputMouse::FindMasterPointer() {
  master_ = display_ != nullptr ? FirstMasterPointer(display_) : 0;
  return master_ != 0;
}

bool XInputMouse::CreateDevice() { return FindMasterPointer(); }

bool XInputMouse::SetDataFormat() {
  // Relative x and y are valuators 0 and 1 of every pointer; the master must have both.
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(display_, master_, &count);
  int valuators = 0;
  for (int c = 0; info != nullptr && c < info[0].num_classes; ++c) {
    if (info[0].classes[c]->type == XIValuatorClass) ++valuators;
  }
  if (info != nullptr) XIFreeDeviceInfo(info);
  return valuators >= 2;
}

bool XInputMouse::SetCooperativeLevel() {
  unsigned char raw[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(raw, XI_RawMotion);
  XISetMask(raw, XI_RawButtonPress);
  XISetMask(raw, XI_RawButtonRelease);
  unsigned char devices[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(devices, XI_HierarchyChanged);
  XISetMask(devices, XI_DeviceChanged);
  XIEventMask masks[2] = {{XIAllMasterDevices, sizeof(raw), raw},
                          {XIAllDevices, sizeof(devices), devices}};
  // Errors arrive asynchronously. This sync lets those of earlier requests reach the old handler;
  // the one after XISelectEvents waits for the server, so a refusal is recorded before the handler
  // is put back.
  XSync(display_, False);
  gXErrorTrap.code = 0;
  XErrorHandler previous = XSetErrorHandler(RecordTrappedError);
  XISelectEvents(display_, DefaultRootWindow(display_), masks, 2);
  XSync(display_, False);
  XSetErrorHandler(previous);
  return gXErrorTrap.code == 0;
}

bool XInputMouse::Acquire() {
  if (display_ == nullptr) return false;
  // If no master is found, lost_ stays set and the next attempt searches again.
  if (lost_ && !FindMasterPointer()) return false;
  // Reads give the movement from now on.
  XSync(display_, True);
  // Clearing hasLast below makes an absolute device's first event record its place only; otherwise
  // the distance covered while nothing was read would arrive as one jump.
  x_ = y_ = wheel_ = 0.0;
  std::memset(buttons_, 0, sizeof(buttons_));
  for (SourceAxes& source : sources_) {
    source.hasLast[0] = source.hasLast[1] = false;
    for (ScrollAxis& axis : source.scroll) axis.hasLast = false;
  }
  lost_ = false;
  acquired_ = true;
  return true;
}

// Queries the server when the device is not cached yet, or was dropped when sources_ was cleared.
// The reference points into the vector, so it holds only until the next push or clear. A failed
// query caches the defaults: relative axes and no scrolling.
XInputMouse::SourceAxes& XInputMouse::Axes(int device) {
  for (SourceAxes& source : sources_) {
    if (source.device == device) return source;
  }
  SourceAxes source;
  source.device = device;
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(display_, device, &count);
  const double screen[2] = {static_cast<double>(DisplayWidth(display_, DefaultScreen(display_))),
                            static_cast<double>(DisplayHeight(display_, DefaultScreen(display_)))};
  for (int c = 0; info != nullptr && c < info[0].num_classes; ++c) {
    const XIAnyClassInfo* any = info[0].classes[c];
    if (any->type == XIValuatorClass) {
      const XIValuatorClassInfo* v = reinterpret_cast<const XIValuatorClassInfo*>(any);
      if (v->number < 2) {
        source.absolute[v->number] = v->mode == XIModeAbsolute;
        // The range check avoids a division by zero. An axis from 0 to 9600 on a screen 1920 wide
        // gets scale 0.2, so 50 units move 10 pixels.
        if (v->mode == XIModeAbsolute && v->max > v->min) {
          source.scale[v->number] = screen[v->number] / (v->max - v->min);
        }
      }
    } else if (any->type == XIScrollClass) {
      const XIScrollClassInfo* s = reinterpret_cast<const XIScrollClassInfo*>(any);
      if (s->scroll_type == XIScrollTypeVertical && s->increment != 0.0) {
        ScrollAxis axis;
        axis.number = s->number;
        axis.increment = s->increment;
        source.scroll.push_back(axis);
      }
    }
  }
  // A scroll valuator's own mode says whether it gives changes or places.
  for (int c = 0; info != nullptr && c < info[0].num_classes; ++c) {
    // This needs its own pass, as a scroll class may be listed before the valuator it refers to.
    const XIAnyClassInfo* any = info[0].classes[c];
    if (any->type != XIValuatorClass) continue;
    const XIValuatorClassInfo* v = reinterpret_cast<const XIValuatorClassInfo*>(any);
    for (ScrollAxis& axis : source.scroll) {
      if (axis.number == v->number) axis.absolute = v->mode == XIModeAbsolute;
    }
  }
  if (info != nullptr) XIFreeDeviceInfo(info);
  sources_.push_back(source);
  return sources_.back();
}

void XInputMouse::TakeEvent(void* xEvent) {
  XGenericEventCookie* cookie = &static_cast<XEvent*>(xEvent)->xcookie;
  if (cookie->type != GenericEvent || cookie->extension != opcode_) return;
  // Fetched event data must be freed, so the cases below leave by break to reach XFreeEventData.
  if (!XGetEventData(display_, cookie)) return;
  switch (cookie->evtype) {
    case XI_RawMotion: {
      const XIRawEvent* raw = static_cast<const XIRawEvent*>(cookie->data);
      SourceAxes& source = Axes(raw->sourceid);
      // Values are packed, one per set mask bit. With bits 0 and 3 set, the second entry belongs
      // to valuator 3, so the pointer must advance even for a value that goes unused.
      const double* value = raw->raw_values;
      for (int number = 0; number < raw->valuators.mask_len * 8; ++number) {
        if (!XIMaskIsSet(raw->valuators.mask, number)) continue;
        const double v = *value++;
        if (number < 2) {
          (number == 0 ? x_ : y_) +=
              ValuatorChange(source.absolute[number], source.scale[number], v,
                             &source.hasLast[number], &source.last[number]);
          continue;
        }
        for (ScrollAxis& axis : source.scroll) {
          if (axis.number != number) continue;
          wheel_ += ScrollCounts(ValuatorChange(axis.absolute, 1.0, v, &axis.hasLast, &axis.last),
                                 axis.increment);
        }
      }
      break;
    }
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      const XIRawEvent* raw = static_cast<const XIRawEvent*>(cookie->data);
      const bool press = cookie->evtype == XI_RawButtonPress;
      if (press && raw->detail == 4) wheel_ += kWheelNotch;
      if (press && raw->detail == 5) wheel_ -= kWheelNotch;
      const int index = ButtonIndex(raw->detail);
      if (index >= 0) buttons_[index] = press ? kPressed : 0;
      break;
    }
    case XI_HierarchyChanged: {
      const XIHierarchyEvent* change = static_cast<const XIHierarchyEvent*>(cookie->data);
      for (int i = 0; i < change->num_info; ++i) {
        if (change->info[i].deviceid == master_ && (change->info[i].flags & XIMasterRemoved)) {
          lost_ = true;
        }
      }
      sources_.clear();  // slaves may have come, gone or moved
      break;
    }
    case XI_DeviceChanged:
      sources_.clear();
      break;
    default:
      break;
  }
  XFreeEventData(display_, cookie);
}

MouseReadResult XInputMouse::ReadState(MouseState* state) {
  if (display_ == nullptr) return MouseReadResult::Failed;
  if (!acquired_) return MouseReadResult::InputLost;
  // XNextEvent blocks on an empty queue, so XPending is asked first.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    TakeEvent(&event);
  }
  if (lost_) {
    acquired_ = false;
    return MouseReadResult::InputLost;
  }
  state->x = TakeWholeCounts(&x_);
  state->y = TakeWholeCounts(&y_);
  state->wheel = TakeWholeCounts(&wheel_);
  std::memcpy(state->buttons, buttons_, sizeof(buttons_));
  return MouseReadResult::Read;
}

void XInputMouse::Release() {
  // Clearing display_ afterwards makes a second call, such as the destructor's, harmless.
  if (display_ != nullptr) XCloseDisplay(display_);
  display_ = nullptr;
  master_ = 0;
  acquired_ = false;
  lost_ = false;
  sources_.clear();
}
