// A picture's size is read from its header before it is decoded, so a few bytes declaring a
// huge picture are refused without the decoder allocating it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/web/image_header.h"

namespace ff::host::web {
namespace {

// Both limits are inclusive and are checked apart: 4097x1 breaks only the side limit, while
// 4096x4096 keeps to it and is refused for its 16,777,216 pixels against a budget of 4,194,304.
// 2048x2048 meets the budget exactly and passes.
constexpr int kSide = 4096;
constexpr long long kPixels = 2048LL * 2048;

// A picture of w x h written by the given encoder into memory.
std::string Encoded(int w, int h, int (*save)(SDL_Surface*, SDL_RWops*)) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return {};
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 120, 200, 255));
  // SDL_RWFromMem cannot grow its buffer, so the encoded file has to fit in this 1 MiB. The 37x23
  // picture used below is 3,404 bytes even as raw RGBA.
  std::vector<char> buf(1 << 20);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  std::string out;
  // The position the encoder leaves the stream at is taken as the file's length. A failed save
  // leaves the string empty, which the caller asserts on.
  if (save(s, rw) == 0) out.assign(buf.data(), static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}
// The 0 tells the encoder not to close the stream, since Encoded still asks for its position and
// then closes it itself. The same holds for the two below.
int SavePng(SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); }
int SaveJpg(SDL_Surface* s, SDL_RWops* rw) { return IMG_SaveJPG_RW(s, rw, 0, 80); }
int SaveBmp(SDL_Surface* s, SDL_RWops* rw) { return SDL_SaveBMP_RW(s, rw, 0); }

TEST(WebImageHeader, TheSizeIsReadAsTheEncoderWroteIt) {
  struct Case {
    const char* format;
    int (*save)(SDL_Surface*, SDL_RWops*);
  } cases[] = {{"png", SavePng}, {"jpeg", SaveJpg}, {"bmp", SaveBmp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The sides differ, so a reader that swapped width and height would fail.
    const std::string data = Encoded(37, 23, c.save);
    ASSERT_FALSE(data.empty()) << SDL_GetError();
    const ImageHeader h = ReadImageHeader(data);
    EXPECT_EQ(h.format, c.format);
    EXPECT_EQ(h.w, 37);
    EXPECT_EQ(h.h, 23);
    EXPECT_EQ(ImageBeyondBounds(h, kSide, kPixels), "");
    // The decoder agrees.
    SDL_Surface* back = IMG_Load_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1);
    ASSERT_TRUE(back) << IMG_GetError();
    EXPECT_EQ(back->w, h.w);
    EXPECT_EQ(back->h, h.h);
    SDL_FreeSurface(back);
  }
}

// 74 bytes: a PNG whose header declares 30000x30000 px.
const std::string kHugePng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x75\x30\x00\x00\x75\x30\x08\x06\x00"
    "\x00\x00\x66\x27\xf8\xba\x00\x00\x00\x11\x49\x44\x41\x54\x78\xda\x63\x60\x18\x05\xa3\x60\x14\x0c\x77\x00\x00"
    "\x03\xe8\x00\x01\xce\x49\x4c\x58\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

// Takes ints so that values such as 0xFF can be listed without a narrowing error, and appends one
// at a time so that zero bytes stay in the string.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(WebImageHeader, APictureDeclaredOverTheBoundsIsRefusedWhateverItsFormat) {
  const std::string gifHead = "GIF89a" + Bytes({16, 0, 16, 0, 0, 0, 0});  // a 16x16 screen, no palette
  // Sizes are spelled in each format's own layout. PNG is big-endian after 16 leading bytes, so
  // {0, 0, 16, 1} is 4097, and a cut at 20 bytes loses the height. GIF is little-endian: 0x30,
  // 0x75 is 30000, taken from the frame and not the 16x16 screen. VP8X and VP8L store the side
  // less one, so 0xFFFFFF means 16777216, while VP8 stores 0x3FFF as 16383 itself. The BMP height
  // of -100000 is expected back as 100000.
  struct Case {
    const char* name;
    std::string data;
    int w, h;                   // as read; 0 when the format is not known
    const char* refusal;        // a part of the reason, or empty: decoded
  } cases[] = {
      {"png of 30000x30000", kHugePng, 30000, 30000, "30000x30000"},
      {"png of 4096x4096, over the pixel budget", kHugePng.substr(0, 16) + Bytes({0, 0, 16, 0, 0, 0, 16, 0}), 4096,
       4096, "over the bound"},
      {"png of 4097x1", kHugePng.substr(0, 16) + Bytes({0, 0, 16, 1, 0, 0, 0, 1}), 4097, 1, "over the bound"},
      {"png of 2048x2048", kHugePng.substr(0, 16) + Bytes({0, 0, 8, 0, 0, 0, 8, 0}), 2048, 2048, ""},
      {"png of 0x10", kHugePng.substr(0, 16) + Bytes({0, 0, 0, 0, 0, 0, 0, 10}), 0, 10, "empty"},
      {"png cut inside its header", kHugePng.substr(0, 20), 0, 0, "not a"},
      {"jpeg of 65535x65535",
       Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC2, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0}), 65535,
       65535, "65535x65535"},
      {"jpeg without a frame", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0, 0, 0, 0}), 0, 0, "not a"},
      {"gif of a small screen and a huge first frame",
       gifHead + Bytes({0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0x30, 0x75, 0x30, 0x75, 0}), 30000, 30000,
       "30000x30000"},
      {"gif of 16x16", gifHead + Bytes({0x2C, 0, 0, 0, 0, 16, 0, 16, 0, 0}), 16, 16, ""},
      {"webp (VP8X) of 16777216x1",
       "RIFF" + Bytes({0, 0, 0, 0}) + "WEBPVP8X" + Bytes({10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0}),
       16777216, 1, "over the bound"},
      {"webp (VP8L) of 16384x16384",
       "RIFF" + Bytes({0, 0, 0, 0}) + "WEBPVP8L" + Bytes({5, 0, 0, 0, 0x2F, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 0}),
       16384, 16384, "over the bound"},
      {"webp (VP8) of 16383x16383",
       "RIFF" + Bytes({0, 0, 0, 0}) + "WEBPVP8 " + Bytes({10, 0, 0, 0, 0, 0, 0, 0x9D, 0x01, 0x2A, 0xFF, 0x3F, 0xFF, 0x3F}),
       16383, 16383, "over the bound"},
      {"bmp of 1x-100000 (bottom-up)",
       "BM" + std::string(12, '\0') + Bytes({40, 0, 0, 0, 1, 0, 0, 0, 0x60, 0x79, 0xFE, 0xFF}), 1, 100000,
       "over the bound"},
      {"an svg, which the decoder would draw at any size", "<svg width='30000' height='30000'></svg>", 0, 0, "not a"},
      {"nothing", "", 0, 0, "not a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageHeader h = ReadImageHeader(c.data);
    EXPECT_EQ(h.w, c.w);
    EXPECT_EQ(h.h, c.h);
    const std::string why = ImageBeyondBounds(h, kSide, kPixels);
    // An empty refusal needs its own check, because find("") succeeds on whatever reason comes
    // back and would let a wrongly refused picture pass.
    if (*c.refusal) EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    else EXPECT_EQ(why, "");
  }
}

}  // namespace
}  // namespace ff::host::web
