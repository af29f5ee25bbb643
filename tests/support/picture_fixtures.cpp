#include "support/picture_fixtures.h"

#include <fstream>
#include <iterator>

namespace {

void Put16(Bytes* b, uint32_t v) {
  b->push_back(v & 0xFF);
  b->push_back((v >> 8) & 0xFF);
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// File header and 40-byte info header; the file and pixel-data sizes are patched by Finish.
Bytes BmpHeaders(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                 uint32_t paletteEntries) {
  Bytes b = {'B', 'M'};
  Put32(&b, 0);  // file size
  Put32(&b, 0);
  Put32(&b, 14 + 40 + paletteEntries * 4);
  Put32(&b, 40);
  Put32(&b, static_cast<uint32_t>(width));
  Put32(&b, static_cast<uint32_t>(height));
  Put16(&b, 1);
  Put16(&b, bits);
  Put32(&b, compression);
  Put32(&b, 0);  // image size
  Put32(&b, 2835);
  Put32(&b, 2835);
  Put32(&b, paletteEntries);
  Put32(&b, 0);
  return b;
}

void FinishBmp(Bytes* b) {
  const uint32_t size = static_cast<uint32_t>(b->size());
  for (int i = 0; i < 4; ++i) (*b)[2 + i] = static_cast<uint8_t>(size >> (8 * i));
  const uint32_t offset = (*b)[10] | ((*b)[11] << 8);
  const uint32_t image = size - offset;
  for (int i = 0; i < 4; ++i) (*b)[34 + i] = static_cast<uint8_t>(image >> (8 * i));
}

// Quadrant index 0..3 of a pixel; the four pattern colours in that order.
int Quadrant(int x, int y, int width, int height) {
  return (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
}
constexpr uint32_t kQuadrantColors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// GIF image data: LZW with 8-bit literals only, a clear code every 200 so codes stay 9 bits.
void PutGifPixels(Bytes* b, const std::vector<uint8_t>& indices) {
  b->push_back(8);  // minimum code size
  Bytes packed;
  uint32_t accumulator = 0;
  int bits = 0;
  const auto code = [&](uint32_t c) {
    accumulator |= c << bits;
    bits += 9;
    while (bits >= 8) {
      packed.push_back(accumulator & 0xFF);
      accumulator >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 200 == 0) code(256);
    code(indices[i]);
  }
  code(257);
  if (bits > 0) packed.push_back(accumulator & 0xFF);
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = packed.size() - at < 255 ? packed.size() - at : 255;
    b->push_back(static_cast<uint8_t>(n));
    b->insert(b->end(), packed.begin() + at, packed.begin() + at + n);
  }
  b->push_back(0);
}

}  // namespace

uint32_t QuadrantColor(int x, int y, int width, int height) {
  return kQuadrantColors[Quadrant(x, y, width, height)];
}

// An uncompressed quadrant BMP, rows bottom-up and padded to 4 bytes; put appends one pixel.
template <typename PutPixel>
Bytes UncompressedQuadrantBmp(int width, int height, uint16_t bits, PutPixel put) {
  Bytes b = BmpHeaders(width, height, bits, 0, 0);
  const int pad = (4 - (width * bits / 8) % 4) % 4;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) put(&b, QuadrantColor(x, y, width, height));
    for (int i = 0; i < pad; ++i) b.push_back(0);
  }
  FinishBmp(&b);
  return b;
}

Bytes QuadrantBmp24(int width, int height) {
  return UncompressedQuadrantBmp(width, height, 24, [](Bytes* b, uint32_t c) {
    b->push_back(c & 0xFF);
    b->push_back((c >> 8) & 0xFF);
    b->push_back((c >> 16) & 0xFF);
  });
}

Bytes QuadrantBmp16(int width, int height) {
  return UncompressedQuadrantBmp(width, height, 16, [](Bytes* b, uint32_t c) {
    Put16(b, (((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31));
  });
}

Bytes QuadrantBmpRle8(int width, int height) {
  Bytes b = BmpHeaders(width, height, 8, 1, 4);
  for (uint32_t c : kQuadrantColors) Put32(&b, c);  // blue, green, red, 0 as little-endian
  for (int y = height - 1; y >= 0; --y) {
    int x = 0;
    while (x < width) {
      const int q = Quadrant(x, y, width, height);
      int run = 0;
      while (x + run < width && run < 255 && Quadrant(x + run, y, width, height) == q) ++run;
      b.push_back(static_cast<uint8_t>(run));
      b.push_back(static_cast<uint8_t>(q));
      x += run;
    }
    b.push_back(0);
    b.push_back(y == 0 ? 1 : 0);  // end of line, end of bitmap
  }
  FinishBmp(&b);
  return b;
}

Bytes QuadrantGif(int width, int height, int frames, bool transparentRight) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(&b, width);
  Put16(&b, height);
  b.push_back(0xF7);  // global table of 256 colours
  b.push_back(0);
  b.push_back(0);
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = i < 4 ? kQuadrantColors[i] : 0;
    b.push_back((c >> 16) & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back(c & 0xFF);
  }
  if (frames > 1) {  // loop forever
    const char app[] = "NETSCAPE2.0";
    b.push_back(0x21);
    b.push_back(0xFF);
    b.push_back(11);
    b.insert(b.end(), app, app + 11);
    b.push_back(3);
    b.push_back(1);
    Put16(&b, 0);
    b.push_back(0);
  }
  for (int f = 0; f < frames; ++f) {
    b.push_back(0x21);  // graphic control: delay, transparency of index 200
    b.push_back(0xF9);
    b.push_back(4);
    b.push_back(transparentRight ? 0x05 : 0x04);
    Put16(&b, 10);
    b.push_back(200);
    b.push_back(0);
    b.push_back(0x2C);
    Put16(&b, 0);
    Put16(&b, 0);
    Put16(&b, width);
    Put16(&b, height);
    b.push_back(0);
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int q = f == 0 ? Quadrant(x, y, width, height) : 4;  // later frames: black
        if (transparentRight && x >= width / 2) q = 200;
        indices.push_back(static_cast<uint8_t>(q));
      }
    }
    PutGifPixels(&b, indices);
  }
  b.push_back(0x3B);
  return b;
}

Bytes HugeBmp(int32_t width, int32_t height) {
  Bytes b = BmpHeaders(width, height, 24, 0, 0);
  for (int i = 0; i < 64; ++i) b.push_back(0x80);
  FinishBmp(&b);
  return b;
}

Bytes HugeGif(uint16_t width, uint16_t height) {
  Bytes b = QuadrantGif(4, 4, 1, false);
  b[6] = width & 0xFF;
  b[7] = width >> 8;
  b[8] = height & 0xFF;
  b[9] = height >> 8;
  return b;
}

Bytes GifWithFrameSize(uint16_t width, uint16_t height) {
  Bytes b = QuadrantGif(4, 4, 1, false);
  const size_t descriptor = 13 + 768 + 8;  // header, colour table, graphic control
  b[descriptor + 5] = width & 0xFF;
  b[descriptor + 6] = width >> 8;
  b[descriptor + 7] = height & 0xFF;
  b[descriptor + 8] = height >> 8;
  return b;
}

Bytes GifWithSecondFrameSize(uint16_t width, uint16_t height) {
  Bytes b = QuadrantGif(30, 20, 2, false);
  // Each frame's image descriptor follows its 8-byte graphic control extension (21 F9 04 ...).
  int seen = 0;
  for (size_t i = 13 + 768; i + 17 < b.size(); ++i) {
    if (b[i] == 0x21 && b[i + 1] == 0xF9 && b[i + 2] == 4 && ++seen == 2) {
      const size_t descriptor = i + 8;
      b[descriptor + 5] = width & 0xFF;
      b[descriptor + 6] = width >> 8;
      b[descriptor + 7] = height & 0xFF;
      b[descriptor + 8] = height >> 8;
      break;
    }
  }
  return b;
}

Bytes RleBmp(int32_t width, int32_t height, size_t dataBytes) {
  Bytes b = BmpHeaders(width, height, 8, 1, 2);
  Put32(&b, 0);
  Put32(&b, 0xFFFFFF);
  b.push_back(0);  // end of bitmap: the rest is black
  b.push_back(1);
  while (b.size() < 14 + 40 + 8 + dataBytes) b.push_back(0);
  FinishBmp(&b);
  return b;
}

Bytes BareGif(uint16_t width, uint16_t height, uint16_t frameWidth, uint16_t frameHeight,
              size_t dataBytes) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(&b, width);
  Put16(&b, height);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // two colours
  b.insert(b.end(), {0x2C, 0, 0, 0, 0});
  Put16(&b, frameWidth);
  Put16(&b, frameHeight);
  b.insert(b.end(), {0, 2});  // no local table; the LZW code size
  for (size_t left = dataBytes; left > 0;) {
    const size_t n = left < 255 ? left : 255;
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), n, 0);
    left -= n;
  }
  b.insert(b.end(), {0, 0x3B});
  return b;
}

Bytes BareJpeg(uint8_t frameMarker, uint16_t width, uint16_t height,
               const std::vector<uint8_t>& sampling, int scanComponents, size_t scanBytes) {
  const auto segment = [](Bytes* b, uint8_t marker, const Bytes& payload) {
    b->insert(b->end(), {0xFF, marker, static_cast<uint8_t>((payload.size() + 2) >> 8),
                         static_cast<uint8_t>(payload.size() + 2)});
    b->insert(b->end(), payload.begin(), payload.end());
  };
  Bytes b = {0xFF, 0xD8};
  Bytes table(65, 1);
  table[0] = 0;
  segment(&b, 0xDB, table);
  Bytes frame = {8,
                 static_cast<uint8_t>(height >> 8),
                 static_cast<uint8_t>(height),
                 static_cast<uint8_t>(width >> 8),
                 static_cast<uint8_t>(width),
                 static_cast<uint8_t>(sampling.size())};
  for (size_t i = 0; i < sampling.size(); ++i)
    frame.insert(frame.end(), {uint8_t(i + 1), sampling[i], 0});
  segment(&b, frameMarker, frame);
  // A DC and an AC table, each of one code of one bit for the value 0: a block of zero bits is
  // a DC difference of 0 and the end of the block, mid grey.
  Bytes huffman(18, 0);
  huffman[1] = 1;
  segment(&b, 0xC4, huffman);
  huffman[0] = 0x10;
  segment(&b, 0xC4, huffman);
  Bytes scan = {static_cast<uint8_t>(scanComponents)};
  for (int i = 0; i < scanComponents; ++i) scan.insert(scan.end(), {uint8_t(i + 1), 0});
  scan.insert(scan.end(), {0, frameMarker == 0xC2 ? uint8_t{0} : uint8_t{63}, 0});
  segment(&b, 0xDA, scan);
  b.insert(b.end(), scanBytes, 0);
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

Bytes WithBmpCompression(Bytes bmp, uint32_t compression) {
  for (int i = 0; i < 4; ++i) bmp[30 + i] = static_cast<uint8_t>(compression >> (8 * i));
  return bmp;
}

Bytes WithJpegSize(Bytes jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size();) {
    if (jpeg[i] != 0xFF) break;
    const uint8_t marker = jpeg[i + 1];
    const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
    if (marker == 0xC0 || marker == 0xC2) {
      jpeg[i + 5] = height >> 8;
      jpeg[i + 6] = height & 0xFF;
      jpeg[i + 7] = width >> 8;
      jpeg[i + 8] = width & 0xFF;
      break;
    }
    i += 2 + length;
  }
  return jpeg;
}

Bytes ExifSegment(uint16_t orientation, bool bigEndian, uint16_t type, uint32_t count) {
  Bytes segment;
  const auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
      segment.push_back(static_cast<uint8_t>(v >> shift));
    }
  };
  for (char c : std::string("\xFF\xE1..Exif", 8)) segment.push_back(static_cast<uint8_t>(c));
  segment.push_back(0);
  segment.push_back(0);
  for (int i = 0; i < 2; ++i) segment.push_back(bigEndian ? 'M' : 'I');
  put(42, 2);
  put(8, 4);  // IFD0 right after the header
  put(2, 2);
  put(0x010F, 2);  // the camera's make, an ASCII text of 4 bytes held in the entry
  put(2, 2);
  put(4, 4);
  for (char c : std::string("Cam", 4)) segment.push_back(static_cast<uint8_t>(c));
  put(0x0112, 2);
  put(type, 2);
  put(count, 4);
  put(orientation, 2);
  put(0, 2);
  put(0, 4);                                                     // no further IFD
  segment[2] = static_cast<uint8_t>((segment.size() - 2) >> 8);  // the length, big-endian
  segment[3] = static_cast<uint8_t>(segment.size() - 2);
  return segment;
}

Bytes WithSegment(Bytes jpeg, const Bytes& segment) {
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

Bytes Truncated(Bytes bytes, size_t keep) {
  if (bytes.size() > keep) bytes.resize(keep);
  return bytes;
}

Bytes Scrambled(Bytes bytes, size_t from) {
  uint32_t state = 12345;
  for (size_t i = from; i < bytes.size(); ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

std::string FixtureFolder() {
  std::string folder = SORVANE_FIXTURE_DIR;
#ifdef _WIN32
  // Wine reaches the Unix file system through drive Z:.
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  folder = "Z:" + folder + "\\";
#else
  folder += "/";
#endif
  return folder;
}

Bytes ReadFixture(const std::string& name) {
  std::ifstream in(FixtureFolder() + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes ReadPictureFinding(const std::string& name) {
#ifdef _WIN32
  return ReadFixture("..\\..\\fuzz\\findings\\picture_fuzzer\\" + name);
#else
  return ReadFixture("../../fuzz/findings/picture_fuzzer/" + name);
#endif
}
