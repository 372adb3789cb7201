/*
 * Works out a picture's declared size from its leading bytes, without decoding. ReadImageHeader
 * picks a reader by signature and passes it the whole buffer; a reader that cannot reach the size
 * returns a default ImageHeader, whose empty format means failure. ImageBeyondBounds then turns
 * that result into a refusal text, or an empty string when the size fits.
 */
#include "host/web/image_header.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ff::host::web {
namespace {

// Goes through unsigned char so bytes from 0x80 up do not turn negative. There is no range check
// here: callers test the size before reading.
uint32_t Byte(std::string_view d, size_t i) { return static_cast<unsigned char>(d[i]); }
uint32_t Be16(std::string_view d, size_t i) { return Byte(d, i) << 8 | Byte(d, i + 1); }
uint32_t Be32(std::string_view d, size_t i) { return Be16(d, i) << 16 | Be16(d, i + 2); }
uint32_t Le16(std::string_view d, size_t i) { return Byte(d, i) | Byte(d, i + 1) << 8; }
uint32_t Le24(std::string_view d, size_t i) { return Le16(d, i) | Byte(d, i + 2) << 16; }
uint32_t Le32(std::string_view d, size_t i) { return Le16(d, i) | Le16(d, i + 2) << 16; }

// Caps at 2^30, so a declared 0xFFFFFFFF stays a positive int and the product of two sides, at
// most 2^60, fits a long long.
int Side(uint64_t v) { return static_cast<int>(std::min<uint64_t>(v, 1u << 30)); }

ImageHeader Png(std::string_view d) {
  // Signature, then the IHDR chunk first: length, "IHDR", width, height.
  if (d.size() < 24 || d.substr(12, 4) != "IHDR") return {};
  return {"png", Side(Be32(d, 16)), Side(Be32(d, 20))};
}

ImageHeader Jpeg(std::string_view d) {
  size_t i = 2;
  while (i + 4 <= d.size()) {
    if (Byte(d, i) != 0xFF) return {};
    const uint32_t marker = Byte(d, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    const uint32_t length = Be16(d, i + 2);
    // Start of frame (any coding but the huffman, arithmetic and restart tables): precision,
    // height, width.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // The width ends at byte i + 8, past the four bytes the loop condition checked.
      if (i + 9 > d.size()) return {};
      return {"jpeg", Side(Be16(d, i + 7)), Side(Be16(d, i + 5))};
    }
    if (marker == 0xD9 || marker == 0xDA || length < 2) return {};  // image data before any frame
    // The length counts its own two bytes but not the marker: a length of 16 at i = 2 leads to 20.
    i += 2 + length;
  }
  return {};
}

ImageHeader Gif(std::string_view d) {
  if (d.size() < 13) return {};
  ImageHeader h{"gif", Side(Le16(d, 6)), Side(Le16(d, 8))};
  // The decoder sizes its picture by the first frame's own descriptor: walk to it.
  size_t i = 13;
  // Skips the global colour table, 3 bytes per colour: low bits of 7 give 3 << 8 = 768 bytes, so i
  // becomes 781.
  if (Byte(d, 10) & 0x80) i += 3u << ((Byte(d, 10) & 7) + 1);
  while (i < d.size()) {
    const uint32_t block = Byte(d, i);
    if (block == 0x2C) {  // image descriptor: left, top, width, height
      if (i + 9 > d.size()) return {};
      h.w = std::max(h.w, Side(Le16(d, i + 5)));
      h.h = std::max(h.h, Side(Le16(d, i + 7)));
      return h;
    }
    if (block != 0x21 || i + 2 > d.size()) return {};  // only extensions come before it
    // Past the introducer and label lie sub-blocks, each led by its length; a zero length ends the
    // extension.
    i += 2;
    while (i < d.size() && Byte(d, i) != 0) i += 1 + Byte(d, i);
    ++i;
  }
  return {};
}

ImageHeader Webp(std::string_view d) {
  if (d.size() < 30) return {};
  const std::string_view chunk = d.substr(12, 4);
  // Both sides are stored as the size minus one, in 24 bits.
  if (chunk == "VP8X") return {"webp", Side(Le24(d, 24) + 1ull), Side(Le24(d, 27) + 1ull)};
  if (chunk == "VP8L" && Byte(d, 20) == 0x2F) {
    const uint32_t bits = Le32(d, 21);
    return {"webp", Side((bits & 0x3FFF) + 1ull), Side(((bits >> 14) & 0x3FFF) + 1ull)};
  }
  if (chunk == "VP8 " && Byte(d, 23) == 0x9D && Byte(d, 24) == 0x01 && Byte(d, 25) == 0x2A)
    return {"webp", Side(Le16(d, 26) & 0x3FFF), Side(Le16(d, 28) & 0x3FFF)};
  return {};
}

ImageHeader Bmp(std::string_view d) {
  if (d.size() < 26) return {};
  if (Le32(d, 14) == 12) return {"bmp", Side(Le16(d, 18)), Side(Le16(d, 20))};
  const int32_t w = static_cast<int32_t>(Le32(d, 18)), h = static_cast<int32_t>(Le32(d, 22));
  // A negative height marks rows stored top-down, so only the magnitude counts; widening first
  // keeps -2^31 from overflowing.
  return {"bmp", Side(std::llabs(static_cast<long long>(w))), Side(std::llabs(static_cast<long long>(h)))};
}

}  // namespace

ImageHeader ReadImageHeader(std::string_view d) {
  if (d.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Png(d);
  if (d.size() >= 3 && Byte(d, 0) == 0xFF && Byte(d, 1) == 0xD8 && Byte(d, 2) == 0xFF) return Jpeg(d);
  if (d.substr(0, 6) == "GIF87a" || d.substr(0, 6) == "GIF89a") return Gif(d);
  // substr throws when its start lies past the end, hence the length test before offset 8 is used.
  if (d.size() >= 12 && d.substr(0, 4) == "RIFF" && d.substr(8, 4) == "WEBP") return Webp(d);
  if (d.substr(0, 2) == "BM") return Bmp(d);
  return {};
}

std::string ImageBeyondBounds(const ImageHeader& h, int maxSide, long long maxPixels) {
  if (h.format.empty()) return "not a PNG, JPEG, GIF, WebP or BMP picture with a whole header";
  const std::string size = std::to_string(h.w) + "x" + std::to_string(h.h);
  if (h.w <= 0 || h.h <= 0) return "the " + h.format + " declares an empty size, " + size;
  if (h.w > maxSide || h.h > maxSide || static_cast<long long>(h.w) * h.h > maxPixels)
    return "the " + h.format + " declares " + size + " px, over the bound";
  return {};
}

}  // namespace ff::host::web
