// Resources compiled into the Linux program (generated from resources/bitmaps).
#pragma once

struct EmbeddedResource {
  int id;
  const unsigned char* data;
  int size;
};

extern const EmbeddedResource kEmbeddedBitmaps[];
extern const int kEmbeddedBitmapCount;
