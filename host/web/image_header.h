#pragma once
// A picture's size as its header declares it, read before anything is decoded: the decoders
// allocate the whole declared picture first, so a 69-byte PNG declaring 30000x30000 px would
// take 3.5 GB before the size could be checked on the result.
#include <string>
#include <string_view>

namespace ff::host::web {

struct ImageHeader {
  std::string format;  // "png", "jpeg", "gif", "webp", "bmp"; empty when not one of them
  int w = 0, h = 0;    // the largest size the header declares (a GIF's screen or first frame)
};

/// The header of a PNG, JPEG, GIF, WebP or BMP picture; format stays empty for anything else, or
/// for a header cut short.
ImageHeader ReadImageHeader(std::string_view data);

/// Empty when a picture of this header may be decoded, else why not (for the log).
std::string ImageBeyondBounds(const ImageHeader& header, int maxSide, long long maxPixels);

}  // namespace ff::host::web
