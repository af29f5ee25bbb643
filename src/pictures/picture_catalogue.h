// The built-in pictures: which "IPIC" resource each of the 50 entries shows, and its caption.
#pragma once

#include <cstdint>

constexpr int kPictureCatalogueSize = 50;
// The caption field's size in bytes, its terminating zero included. The captions we ship are
// at most kPictureCaptionLength characters, so each fits on one line of the decoding message.
constexpr int kPictureCaptionSize = 50;
constexpr int kPictureCaptionLength = 33;

// The "IPIC" resources: 43 baseline JPEG files (JFIF, 72 dpi), ids 201..244 without 243.
constexpr int kFirstPictureId = 201;
constexpr int kLastPictureId = 244;
constexpr int kMissingPictureId = 243;
constexpr int kPictureResourceCount = 43;

struct PictureCatalogueEntry {
  uint16_t resourceId;                // an "IPIC" resource id
  char caption[kPictureCaptionSize];  // NUL-terminated, printable ASCII
};

// Entry i is shown with its own caption. Seven resources have two neighbouring entries with
// different captions, so the same image can follow itself under another caption.
extern const PictureCatalogueEntry PictureCatalogue[kPictureCatalogueSize];
