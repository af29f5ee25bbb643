#include "pictures/linux/gdk_picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <vector>

#include "pictures/exif_orientation.h"
#include "pictures/picture_header.h"

namespace {

// Bytes handed to the loader at a time: small, so that the size check in OnSizePrepared
// comes before the loader has been given the means to decode much.
constexpr size_t kFeedChunk = 16384;
constexpr int32_t kHimetricPerInch = 2540;
constexpr int32_t kScreenDpi = 96;

struct LoadState {
  PictureHeader header;
  int32_t reducedSide = 0;
  int width = 0;  // as the loader reported it
  int height = 0;
  bool refused = false;
};

void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  LoadState* state = static_cast<LoadState*>(data);
  state->width = width;
  state->height = height;
  if (!PictureSizeIsSafe(state->header, width, height)) {
    state->refused = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);  // what the loader still does stays small
    return;
  }
  const int longer = width > height ? width : height;
  if (state->reducedSide > 0 && longer > 2 * state->reducedSide) {
    const double scale = static_cast<double>(state->reducedSide) / longer;
    int w = static_cast<int>(width * scale + 0.5);
    int h = static_cast<int>(height * scale + 0.5);
    gdk_pixbuf_loader_set_size(loader, w < 1 ? 1 : w, h < 1 ? 1 : h);
  }
}

const char* LoaderName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return "jpeg";
    case PictureFormat::Gif:
      return "gif";
    case PictureFormat::Bmp:
      return "bmp";
    case PictureFormat::Unknown:
      break;
  }
  return nullptr;
}

int32_t PixelsToHimetric(int32_t pixels) {
  return static_cast<int32_t>((static_cast<int64_t>(pixels) * kHimetricPerInch + kScreenDpi / 2) /
                              kScreenDpi);
}

class GdkPicture : public DecodedPicture {
 public:
  GdkPicture(GdkPixbuf* pixbuf, int32_t width, int32_t height)
      : pixbuf_(pixbuf), width_(width), height_(height) {}
  ~GdkPicture() override { g_object_unref(pixbuf_); }
  GdkPicture(const GdkPicture&) = delete;
  GdkPicture& operator=(const GdkPicture&) = delete;

  void Measure(int32_t* himetricWidth, int32_t* himetricHeight, int32_t* pixelWidth,
               int32_t* pixelHeight) override {
    *pixelWidth = width_;
    *pixelHeight = height_;
    *himetricWidth = PixelsToHimetric(width_);
    *himetricHeight = PixelsToHimetric(height_);
  }

  bool Render(int32_t width, int32_t height, uint8_t* bgrx) override {
    if (width < 1 || height < 1) return false;
    GdkPixbuf* scaled = nullptr;
    if (gdk_pixbuf_get_width(pixbuf_) == width && gdk_pixbuf_get_height(pixbuf_) == height) {
      scaled = GDK_PIXBUF(g_object_ref(pixbuf_));
    } else {
      scaled = gdk_pixbuf_scale_simple(pixbuf_, width, height, GDK_INTERP_BILINEAR);
    }
    if (scaled == nullptr) return false;
    const bool ok = gdk_pixbuf_get_colorspace(scaled) == GDK_COLORSPACE_RGB &&
                    gdk_pixbuf_get_bits_per_sample(scaled) == 8 &&
                    gdk_pixbuf_get_n_channels(scaled) >= 3;
    if (ok) {
      const int channels = gdk_pixbuf_get_n_channels(scaled);
      const bool alpha = gdk_pixbuf_get_has_alpha(scaled) && channels == 4;
      const int stride = gdk_pixbuf_get_rowstride(scaled);
      const guint8* rows = gdk_pixbuf_read_pixels(scaled);
      for (int32_t y = 0; y < height; ++y) {
        const guint8* in = rows + static_cast<size_t>(y) * stride;
        uint8_t* out = bgrx + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x, in += channels, out += 4) {
          const unsigned a = alpha ? in[3] : 255u;
          out[0] = static_cast<uint8_t>((in[2] * a + 127) / 255);
          out[1] = static_cast<uint8_t>((in[1] * a + 127) / 255);
          out[2] = static_cast<uint8_t>((in[0] * a + 127) / 255);
          out[3] = 0;
        }
      }
    }
    g_object_unref(scaled);
    return ok;
  }

 private:
  GdkPixbuf* pixbuf_;
  int32_t width_;
  int32_t height_;
};

}  // namespace

std::unique_ptr<DecodedPicture> GdkPictureDecoder::Decode(const uint8_t* data, size_t size,
                                                          int32_t reducedSide) {
  PictureHeader header;
  if (!PictureBytesAreDecodable(data, size) || !ReadPictureHeader(data, size, &header)) {
    return nullptr;
  }
  std::vector<uint8_t> firstFrame;
  if (header.format == PictureFormat::Gif) {
    if (!FirstGifFrameOnly(data, size, &firstFrame)) return nullptr;
    data = firstFrame.data();
    size = firstFrame.size();
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(LoaderName(header.format), nullptr);
  if (loader == nullptr) return nullptr;
  LoadState state;
  state.header = header;
  state.reducedSide = reducedSide;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &state);

  // The GIF loader goes over everything it holds again at each write, so small pieces cost the
  // square of the file (4 s instead of 0.5 s for a 2 MB GIF); its sizes were all checked above.
  const size_t chunk = header.format == PictureFormat::Gif ? size : kFeedChunk;
  bool ok = true;
  for (size_t done = 0; done < size && ok && !state.refused;) {
    const size_t n = size - done < chunk ? size - done : chunk;
    ok = gdk_pixbuf_loader_write(loader, data + done, n, nullptr) != FALSE;
    done += n;
  }
  // Closing tells a loader that the data has ended; a truncated file fails here.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
  GdkPixbuf* pixbuf = nullptr;
  if (ok && closed && !state.refused && state.width > 0 && state.height > 0) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  }
  g_object_unref(loader);  // its own reference first, so the turn below holds one copy less
  if (pixbuf == nullptr) return nullptr;
  // A phone's portrait is stored on its side with an Exif tag saying how to turn it; the JPEG
  // loader hands the tag on as the "orientation" option. The turned copy has the same pixels, on
  // swapped sides for 5..8, so the size limits hold for it as for the file; only the loader's
  // (possibly reduced) pixels are turned.
  const gchar* tag = gdk_pixbuf_get_option(pixbuf, "orientation");
  const int orientation = tag != nullptr ? std::atoi(tag) : 1;
  GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(pixbuf);
  g_object_unref(pixbuf);
  if (upright == nullptr) return nullptr;  // out of memory
  const bool swaps = OrientationSwapsSides(orientation);
  const int width = swaps ? state.height : state.width;
  const int height = swaps ? state.width : state.height;
  if (!PictureSizeIsSafe(header, width, height)) {
    g_object_unref(upright);
    return nullptr;
  }
  return std::make_unique<GdkPicture>(upright, width, height);
}
