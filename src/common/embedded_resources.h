// Resources compiled into the Linux program (generated from resources/bitmaps and
// resources/pictures by cmake/embed_resources.cmake).
#pragma once

struct EmbeddedResource {
  int id;
  const unsigned char* data;
  int size;
};

extern const EmbeddedResource kEmbeddedBitmaps[];  // the BMP files, by bitmap id
extern const int kEmbeddedBitmapCount;
extern const EmbeddedResource kEmbeddedPictures[];  // the JPEG files, by picture id
extern const int kEmbeddedPictureCount;
