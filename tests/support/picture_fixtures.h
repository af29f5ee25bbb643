// Picture files made in memory for the decoder tests: well-formed ones of a known pattern, and
// the broken and odd ones a user's folder may hold. The same bytes on both platforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The colour 0xRRGGBB of pixel (x, y) of a width x height pattern of four quadrants: red,
// green / blue, white (top left, top right / bottom left, bottom right).
uint32_t QuadrantColor(int x, int y, int width, int height);

// Uncompressed BMPs of the quadrant pattern: 24 bits (bottom-up rows), 16 bits (5-5-5).
Bytes QuadrantBmp24(int width, int height);
Bytes QuadrantBmp16(int width, int height);
// An 8-bit BMP of the pattern run-length encoded (RLE8).
Bytes QuadrantBmpRle8(int width, int height);
// A GIF of the pattern. frames > 1: an animation whose later frames are all black.
// transparentRight: the right half is transparent (the pattern's green and white left out).
Bytes QuadrantGif(int width, int height, int frames, bool transparentRight);

// Headers that declare width x height with next to no pixel data after them.
Bytes HugeBmp(int32_t width, int32_t height);
Bytes HugeGif(uint16_t width, uint16_t height);
// A small GIF whose one frame declares width x height.
Bytes GifWithFrameSize(uint16_t width, uint16_t height);
// A two-frame 30 x 20 GIF whose second frame declares width x height.
Bytes GifWithSecondFrameSize(uint16_t width, uint16_t height);
// An RLE8 BMP of two palette entries and dataBytes bytes of pixel data (an end of bitmap).
Bytes RleBmp(int32_t width, int32_t height, size_t dataBytes);
// A GIF of a two-colour screen of width x height and one frame of frameWidth x frameHeight
// whose LZW data is dataBytes zero bytes.
Bytes BareGif(uint16_t width, uint16_t height, uint16_t frameWidth, uint16_t frameHeight,
              size_t dataBytes);
// A JPEG of the frame header frameMarker (0xC0 baseline, 0xC2 progressive) of width x height with
// one component for each sampling factor (0xHV), whose first scan holds the first scanComponents
// components and scanBytes zero bytes of data before the end marker: mid grey (128), whole
// with 2 bits a block of the first scan's components.
Bytes BareJpeg(uint8_t frameMarker, uint16_t width, uint16_t height,
               const std::vector<uint8_t>& sampling, int scanComponents, size_t scanBytes);
// The BMP with its compression field set.
Bytes WithBmpCompression(Bytes bmp, uint32_t compression);
// A JPEG's bytes with its frame header's size replaced.
Bytes WithJpegSize(Bytes jpeg, uint16_t width, uint16_t height);

// An APP1 segment of Exif data in that byte order whose IFD0 holds a camera make and then the
// orientation (a SHORT, unless type says otherwise, of count values). Offsets from the segment's
// first byte: the TIFF header at kExifTiff, IFD0's entry count at kExifIfdCount, the orientation
// entry at kExifOrientationEntry.
Bytes ExifSegment(uint16_t orientation, bool bigEndian, uint16_t type = 3, uint32_t count = 1);
constexpr size_t kExifTiff = 10;
constexpr size_t kExifIfdCount = kExifTiff + 8;
constexpr size_t kExifOrientationEntry = kExifIfdCount + 2 + 12;
// The JPEG with the segment put right after its start marker.
Bytes WithSegment(Bytes jpeg, const Bytes& segment);

// A file cut to its first `keep` bytes, and one whose bytes from `from` on are scrambled.
Bytes Truncated(Bytes bytes, size_t keep);
Bytes Scrambled(Bytes bytes, size_t from);

// The committed fixtures of tests/fixtures/pictures, by name; empty when missing.
Bytes ReadFixture(const std::string& name);
// A file of tests/fuzz/findings/picture_fuzzer/, where the fuzzer's findings are kept.
Bytes ReadPictureFinding(const std::string& name);
// The findings that once made a decoder ask for a huge allocation.
constexpr const char* kBmpHeaderSizeFinding = "bmp-34-bytes-header-size-1.7-gb.bmp";
constexpr const char* kGifLaterFrameFinding = "gif-35-bytes-frame-33796x10639.gif";
// All of them: those two, BMPs whose palette made the decoder skip a negative count, and a GIF
// whose blocks the decoder read otherwise than the header check, meeting a frame it never saw
// (now given only its first frame, a sound 4 x 4 picture); refused: the header check refuses it.
struct PictureFinding {
  const char* name;
  bool refused;
};
constexpr PictureFinding kPictureFindings[] = {
    {kBmpHeaderSizeFinding, true},
    {kGifLaterFrameFinding, true},
    {"bmp-188-bytes-1-bit-colours-used-4-gb.bmp", true},
    {"bmp-78-bytes-rle8-colours-used-4-gb.bmp", true},
    {"gif-165-bytes-frame-read-differently-358-mb.gif", false},
    // Small files declaring 7071 x 7071 (tests/fixtures/pictures/make-bombs.py): a progressive
    // JPEG of four components (400 MB of coefficients) with filler after its end or in its scan,
    // a GIF and an RLE8 BMP (200 MB of pixels each), and a GIF whose frame is 0 x 0.
    {"jpeg-98-kb-progressive-7071x7071x4-junk-after-eoi.jpg", true},
    {"jpeg-98-kb-progressive-7071x7071x4-long-scan.jpg", true},
    {"gif-18-kb-7071x7071.gif", true},
    {"bmp-390-kb-rle8-7071x7071.bmp", true},
    {"gif-0x0-frame.gif", true},
};
// The folder of the committed fixtures as the running platform spells it (Wine: a Z: path).
std::string FixtureFolder();
