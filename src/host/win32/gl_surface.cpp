/*
 * Builds the GL child window in a fixed order: class, window, device context, pixel format,
 * palette, rendering context, each step needing results of earlier ones. The handles are kept in
 * gGlSurface, which CreateMonitorChild reads to give further children the same format and palette,
 * so CreateGlSurface has to succeed first. A failing step shows a message and returns null,
 * leaving what was already made recorded in gGlSurface. Swapping uses the first child unless a
 * WglSwap names another window and device context.
 */
#include "host/win32/gl_surface.h"

#include "common/gl.h"
#include "common/gl_extensions.h"
#include "host/win32/frame_pump.h"
#include "host/win32/wine_gl_copy.h"

GlSurface gGlSurface;

namespace {

constexpr const char* kClassName = "OpenGL Window";
constexpr const char* kChildText = "https://sorvane.quillfen.example/";
constexpr const char* kErrorCaption = "Error Creating Window";

// Returns null so that CreateGlSurface can report and give up in one statement.
HWND Fail(const char* text) {
  gPlatform.ui->ShowMessage(MessageSource::Program, kErrorCaption, text, MessageIcon::Error);
  return nullptr;
}

bool ClassIsRegistered() {
  WNDCLASSA existing;
  return GetClassInfoA(gGlSurface.moduleInstance, kClassName, &existing) != 0;
}

// The palette a format asks for, selected and realized; null when it cannot be made.
HPALETTE MakePalette(HDC dc, const PIXELFORMATDESCRIPTOR& descriptor) {
  const int count = PaletteEntryCount(descriptor);
  // LOGPALETTE already contains one entry, so the block has room for one more than count.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
  LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  // Prefilled from the system palette because FillPaletteEntries sets no more than the first four
  // entries of a colour-index format; the others keep these colours.
  GetSystemPaletteEntries(dc, 0, static_cast<UINT>(count), logical->palPalEntry);
  FillPaletteEntries(descriptor, logical->palPalEntry, count);
  HPALETTE palette = CreatePalette(logical);
  if (palette != nullptr) {
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  return palette;
}

template <typename Function>
Function WglFunction(const char* name) {
  PROC proc = wglGetProcAddress(name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

// Needs a current rendering context, since both glGetString and wglGetProcAddress depend on one.
// Returns false when the extension is not listed, its function is not found or the call itself
// fails.
bool SetSwapInterval(HDC dc, int interval) {
  using ExtensionsArb = const char*(WINAPI*)(HDC);
  using ExtensionsExt = const char*(WINAPI*)();
  using SwapInterval = BOOL(WINAPI*)(int);
  bool offered = HasExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                              "WGL_EXT_swap_control");
  if (!offered) {
    // Some drivers list WGL extensions apart from the GL ones. The EXT query is tried when the ARB
    // function is absent, not when its list lacks the name.
    if (auto arb = WglFunction<ExtensionsArb>("wglGetExtensionsStringARB")) {
      offered = HasExtension(arb(dc), "WGL_EXT_swap_control");
    } else if (auto ext = WglFunction<ExtensionsExt>("wglGetExtensionsStringEXT")) {
      offered = HasExtension(ext(), "WGL_EXT_swap_control");
    }
  }
  if (!offered) return false;
  auto setInterval = WglFunction<SwapInterval>("wglSwapIntervalEXT");
  return setInterval != nullptr && setInterval(interval) != 0;
}

PixelFormatInfo DescribeFormat(const PIXELFORMATDESCRIPTOR& descriptor) {
  const DWORD flags = descriptor.dwFlags;
  PixelFormatInfo info;
  // Both flags are required: a format that can draw to a window but not through OpenGL is of no
  // use here.
  info.window = (flags & PFD_DRAW_TO_WINDOW) != 0 && (flags & PFD_SUPPORT_OPENGL) != 0;
  info.doubleBuffer = (flags & PFD_DOUBLEBUFFER) != 0;
  info.rgba = descriptor.iPixelType == PFD_TYPE_RGBA;
  info.colorBits = descriptor.cColorBits;
  info.depthBits = descriptor.cDepthBits;
  // No generic flag means the driver implements the format itself. Generic together with
  // accelerated means the driver does part of the work, and generic alone means the system's
  // software renderer.
  if ((flags & PFD_GENERIC_FORMAT) == 0) {
    info.acceleration = FormatAcceleration::Driver;
  } else if ((flags & PFD_GENERIC_ACCELERATED) != 0) {
    info.acceleration = FormatAcceleration::PartlyAccelerated;
  } else {
    info.acceleration = FormatAcceleration::Software;
  }
  return info;
}

std::vector<PixelFormatInfo> DescribePixelFormats(HDC dc) {
  std::vector<PixelFormatInfo> formats;
  PIXELFORMATDESCRIPTOR descriptor;
  // The first answer also gives the number of formats, which bounds the walk.
  int count = DescribePixelFormat(dc, 1, sizeof(descriptor), &descriptor);
  // Windows numbers formats from 1, so the entry at position k describes format k + 1. Stopping at
  // a failure, rather than skipping it, keeps that relation. A count of 0 gives an empty list.
  for (int index = 1; index <= count; ++index) {
    // Format 1 was already described by the call that returned the count.
    if (index > 1 && DescribePixelFormat(dc, index, sizeof(descriptor), &descriptor) == 0) break;
    formats.push_back(DescribeFormat(descriptor));
  }
  return formats;
}

// The request handed to ChoosePixelFormat when our own choice finds nothing. The fields left at
// zero ask for nothing in particular.
PIXELFORMATDESCRIPTOR SystemChoiceDescriptor() {
  PIXELFORMATDESCRIPTOR descriptor;
  ZeroMemory(&descriptor, sizeof(descriptor));
  descriptor.nSize = sizeof(descriptor);
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = 24;
  descriptor.cDepthBits = 24;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  return descriptor;
}

bool FormatNeedsPalette(const PIXELFORMATDESCRIPTOR& descriptor) {
  // Colour-index pixels are palette positions, so they need a palette even when the flag is not
  // set.
  return (descriptor.dwFlags & PFD_NEED_PALETTE) != 0 ||
         descriptor.iPixelType == PFD_TYPE_COLORINDEX;
}

int PaletteEntryCount(const PIXELFORMATDESCRIPTOR& descriptor) {
  // 4 bits give 16 entries. The cap at 256 also keeps a 32-bit format from shifting by the full
  // width of an int.
  return descriptor.cColorBits >= 8 ? 256 : 1 << descriptor.cColorBits;
}

void FillPaletteEntries(const PIXELFORMATDESCRIPTOR& descriptor, PALETTEENTRY* entries, int count) {
  if (descriptor.iPixelType == PFD_TYPE_COLORINDEX) {
    const BYTE fixed[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The second bound matters for a 1-bit format, which has room for just two entries.
    for (int i = 0; i < 4 && i < count; ++i) {
      entries[i].peRed = fixed[i][0];
      entries[i].peGreen = fixed[i][1];
      entries[i].peBlue = fixed[i][2];
      // Asks for a slot of its own in the system palette instead of being matched to an existing
      // colour.
      entries[i].peFlags = PC_NOCOLLAPSE;
    }
    return;
  }
  // A channel of 0 bits reads as 0 rather than dividing by zero.
  for (int i = 0; i < count; ++i) {
    // An RGBA format has no colour table of its own, so each entry's colour is computed from its
    // index with the format's bit counts and shifts.
    entries[i].peRed = PaletteChannel(i, descriptor.cRedBits, descriptor.cRedShift);
    entries[i].peGreen = PaletteChannel(i, descriptor.cGreenBits, descriptor.cGreenShift);
    entries[i].peBlue = PaletteChannel(i, descriptor.cBlueBits, descriptor.cBlueShift);
    entries[i].peFlags = 0;
  }
}

HWND CreateGlSurface(int x, int y, int width, int height, HWND parent) {
  GlSurface& s = gGlSurface;
  // Set before the class is registered, because ClassIsRegistered looks the class up under this
  // instance.
  s.moduleInstance = GetModuleHandleA(nullptr);

  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof(windowClass));
  // CS_OWNDC gives each window a device context that lasts as long as the window, so the pixel
  // format and palette set on it stay in place between frames.
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = GlSurfaceProc;
  windowClass.hInstance = s.moduleInstance;
  windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WINLOGO));
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = kClassName;
  // A class left registered by an earlier surface of this process serves as well.
  if (RegisterClassA(&windowClass) == 0 && !ClassIsRegistered()) {
    return Fail("Sorry dude. Can't register the window class.");
  }

  // WM_CREATE reaches GlSurfaceProc before this call returns. childWindow must still be null then,
  // or the procedure takes the window for a further monitor's child and starts no frame timer.
  s.childWindow = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOPMOST, kClassName, kChildText,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y,
                                  width, height, parent, nullptr, s.moduleInstance, nullptr);
  if (s.childWindow == nullptr) return Fail("Sorry dude. Can't create the window.");

  s.deviceContext = GetDC(s.childWindow);
  if (s.deviceContext == nullptr) return Fail("Sorry dude. Can't get the DC.");

  // Windows lets a window's pixel format be set just once, so the formats are compared before any
  // is set.
  const int chosen = ChoosePixelFormatIndex(DescribePixelFormats(s.deviceContext));
  PIXELFORMATDESCRIPTOR descriptor;
  bool formatSet = false;
  if (chosen > 0) {
    DescribePixelFormat(s.deviceContext, chosen, sizeof(descriptor), &descriptor);
    formatSet = SetPixelFormat(s.deviceContext, chosen, &descriptor) != 0;
  } else {
    descriptor = SystemChoiceDescriptor();
    const int systemChoice = ChoosePixelFormat(s.deviceContext, &descriptor);
    formatSet = systemChoice > 0 && SetPixelFormat(s.deviceContext, systemChoice, &descriptor) != 0;
  }
  if (!formatSet) return Fail("Sorry dude. Can't set the pixel format.");

  const int current = GetPixelFormat(s.deviceContext);
  // Read back rather than taken from chosen, which is not positive when the system made the
  // choice. CreateMonitorChild reuses this number.
  s.pixelFormat = current;
  if (current > 0 &&
      DescribePixelFormat(s.deviceContext, current, sizeof(descriptor), &descriptor) &&
      FormatNeedsPalette(descriptor)) {
    // A palette that cannot be made is not treated as an error; the surface goes on with null.
    s.palette = MakePalette(s.deviceContext, descriptor);
  }

  // Has to follow SetPixelFormat, because the context takes its format from the device context.
  s.renderingContext = wglCreateContext(s.deviceContext);
  if (s.renderingContext == nullptr) return Fail("Sorry dude. Can't get a rendering context.");
  if (!wglMakeCurrent(s.deviceContext, s.renderingContext)) {
    return Fail("Sorry dude. Can't activate the RC.");
  }
  SetSwapInterval(s.deviceContext, 1);  // vertical sync, silently nothing without it
  return s.childWindow;
}

// On failure the returned child is an empty one, and no message is shown.
GlMonitorChild CreateMonitorChild(int x, int y, int width, int height, HWND parent) {
  const GlSurface& s = gGlSurface;
  GlMonitorChild child;
  // No format is recorded until the first surface has one, and without it the shared context could
  // not draw here.
  if (s.pixelFormat <= 0) return child;
  // The first child is recorded by now, so GlSurfaceProc sees this window as a further one and
  // gives it no timer.
  child.window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOPMOST, kClassName, kChildText,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y,
                                 width, height, parent, nullptr, s.moduleInstance, nullptr);
  if (child.window == nullptr) return child;
  child.deviceContext = GetDC(child.window);
  PIXELFORMATDESCRIPTOR descriptor;
  // One context draws into every child, so every child has its format.
  if (child.deviceContext == nullptr ||
      DescribePixelFormat(child.deviceContext, s.pixelFormat, sizeof(descriptor), &descriptor) ==
          0 ||
      !SetPixelFormat(child.deviceContext, s.pixelFormat, &descriptor)) {
    DestroyMonitorChild(&child);
    return child;
  }
  if (s.palette != nullptr) {
    // The palette still belongs to gGlSurface; the child merely selects it.
    SelectPalette(child.deviceContext, s.palette, FALSE);
    RealizePalette(child.deviceContext);
  }
  return child;
}

void DestroyMonitorChild(GlMonitorChild* child) {
  // Released while the window still exists, as ReleaseDC takes the window handle. Members that are
  // null are skipped, so a half-made child can be passed, and the reset at the end makes a second
  // call harmless.
  if (child->deviceContext != nullptr) ReleaseDC(child->window, child->deviceContext);
  if (child->window != nullptr) DestroyWindow(child->window);
  *child = GlMonitorChild{};
}

void WglSwap::SwapBuffers() {
  // Looked up at each swap, so a WglSwap without handles of its own follows whatever surface
  // gGlSurface holds at that moment.
  HWND window = window_ != nullptr ? window_ : gGlSurface.childWindow;
  HDC dc = dc_ != nullptr ? dc_ : gGlSurface.deviceContext;
  if (dc == nullptr) return;
  // Nothing on Windows; under Wine it gives the copy of the child's picture a destination.
  AimWineGlCopy(window, dc);
  ::SwapBuffers(dc);
}
