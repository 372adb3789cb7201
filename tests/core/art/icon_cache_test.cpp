// The painted icons kept in the data folder for the next start: read back only when they are
// exactly the icons this code would paint, never trusted otherwise, and never where they
// cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/art/ship_art.h"
#include "core/game_content.h"
#include "core/game_settings.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "tests/core/game_world_fixture.h"
#include "tests/support/read_only_folder.h"

namespace fftest {
namespace {

namespace fs = std::filesystem;
using namespace Script::Merge;

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file's identity on disk: a rewrite (a new file renamed over it) changes it.
ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Whatever is in the folder besides the save: a cache, or a temporary left behind.
std::vector<std::string> CacheFiles(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(ShipArt::kIconCacheFile, 0) == 0) out.push_back(name);
  }
  return out;
}

class IconCacheTest : public GameWorldTest {
 protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadContent(FF_SOURCE_DIR "/content", &content, &error)) << error;
    ff::TextureRegistry::Instance().Clear();
  }
  void TearDown() override {
    ff::TextureRegistry::Instance().Clear();
    GameWorldTest::TearDown();
  }
  fs::path CachePath() const { return fs::path(ff::App::DataDir()) / ShipArt::kIconCacheFile; }
  // Every level's icon as painted now, with the palette in use.
  std::vector<std::vector<uint8_t>> Painted() const {
    std::vector<std::vector<uint8_t>> out;
    for (const ItemRef& item : content.allItem->itemList)
      out.push_back(ShipArt::RenderIcon(item->shipData->look, item->itemLv));
    return out;
  }
  // Registers the icons through the cache and checks every registered picture is want's.
  void RegisterAndExpect(const std::vector<std::vector<uint8_t>>& want) {
    ff::TextureRegistry::Instance().Clear();
    ASSERT_EQ(ShipArt::RegisterIcons(*content.allItem, ShipArt::IconCache::dataFolder),
              static_cast<int>(content.allItem->itemList.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      const ItemRef& item = content.allItem->itemList[i];
      const ff::TextureInfo* t = ff::TextureRegistry::Instance().Get(ff::FindTexture(item->icon));
      ASSERT_NE(t, nullptr) << item->icon;
      EXPECT_TRUE(t->pixels == want[i]) << item->icon << ": not the painted pixels";
    }
  }
  GameContent content;
};

TEST_F(IconCacheTest, TheSecondStartReadsTheIconsBackWithThePaintedPixels) {
  const auto painted = Painted();
  ASSERT_FALSE(fs::exists(CachePath()));
  RegisterAndExpect(painted);
  ASSERT_TRUE(fs::exists(CachePath())) << "the first start keeps what it painted";
  EXPECT_EQ(CacheFiles(dir_.path()), std::vector<std::string>{ShipArt::kIconCacheFile}) << "no temporary left";
  const std::vector<uint8_t> written = ReadBytes(CachePath());
  const ino_t made = Inode(CachePath());
  RegisterAndExpect(painted);
  EXPECT_EQ(Inode(CachePath()), made) << "a good cache is read, not painted and written again";
  EXPECT_TRUE(ReadBytes(CachePath()) == written);
}

TEST_F(IconCacheTest, TheIconsWithoutTheCacheTouchNoFile) {
  const auto before = CacheFiles(dir_.path());
  EXPECT_EQ(ShipArt::RegisterIcons(*content.allItem), static_cast<int>(content.allItem->itemList.size()));
  EXPECT_EQ(CacheFiles(dir_.path()), before);
}

// A damaged file of any kind is never trusted: the icons are painted again and the file is
// written again whole. Every byte of the file counts, header and pixels alike.
TEST_F(IconCacheTest, ADamagedCacheIsIgnoredAndWrittenAgain) {
  const auto painted = Painted();
  RegisterAndExpect(painted);
  const std::vector<uint8_t> good = ReadBytes(CachePath());
  ASSERT_GT(good.size(), 64u);
  struct Case {
    const char* name;
    std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
  } cases[] = {
      {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }},
      {"cut short by a byte", [](std::vector<uint8_t> b) { b.pop_back(); return b; }},
      {"cut to its first half", [](std::vector<uint8_t> b) { b.resize(b.size() / 2); return b; }},
      {"a byte too long", [](std::vector<uint8_t> b) { b.push_back(0); return b; }},
      {"a stranger's file", [](std::vector<uint8_t> b) { return std::vector<uint8_t>(b.size(), 0x5a); }},
      {"a pixel changed", [](std::vector<uint8_t> b) { b[b.size() / 2] ^= 1; return b; }},
      {"the last pixel changed", [](std::vector<uint8_t> b) { b.back() ^= 0x80; return b; }},
      {"two icons swapped", [](std::vector<uint8_t> b) {
         const size_t icon = static_cast<size_t>(ShipArt::kIconSize) * ShipArt::kIconSize * 4;
         const size_t head = b.size() % icon;  // whatever leads the pixels
         std::swap_ranges(b.begin() + static_cast<long>(head), b.begin() + static_cast<long>(head + icon),
                          b.begin() + static_cast<long>(head + icon));
         return b;
       }},
  };
  auto check = [&](const std::string& what, const std::vector<uint8_t>& bad) {
    SCOPED_TRACE(what);
    WriteBytes(CachePath(), bad);
    RegisterAndExpect(painted);
    EXPECT_TRUE(ReadBytes(CachePath()) == good) << "written again whole";
  };
  for (const Case& c : cases) check(c.name, c.damage(good));
  // Each byte of the leading part (where a header would sit) flipped on its own.
  for (size_t at = 0; at < 64; ++at) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x01;
    check("byte " + std::to_string(at) + " flipped", bad);
  }
}

// A cache of other icons is stale: other looks or levels in the content, the other palette.
TEST_F(IconCacheTest, AStaleCacheIsIgnoredAndWrittenAgain) {
  const auto painted = Painted();
  struct Case {
    const char* name;
    void (*change)(GameContent&);
  } cases[] = {
      {"a look changed", [](GameContent& c) { c.allItem->itemList[3]->shipData->look.wings += 2; }},
      {"a tier changed", [](GameContent& c) { c.allItem->itemList[0]->shipData->look.colourTier = 4; }},
      {"levels swapped", [](GameContent& c) { std::swap(c.allItem->itemList[0]->itemLv, c.allItem->itemList[1]->itemLv); }},
      {"a level less", [](GameContent& c) { c.allItem->itemList.pop_back(); }},
      {"the other palette", [](GameContent&) { Script::GameSettings::SetColourBlind(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(CachePath());
    GameContent other;
    std::string error;
    ASSERT_TRUE(LoadContent(FF_SOURCE_DIR "/content", &other, &error)) << error;
    // Deep copies of the items: the change must not reach the shipped content.
    for (ItemRef& item : other.allItem->itemList) {
      item = std::make_shared<ItemData_SO>(*item);
      item->shipData = std::make_shared<Ship_SO>(*item->shipData);
    }
    c.change(other);
    ASSERT_NE(ShipArt::IconCacheKey(*other.allItem), 0u);
    ShipArt::RegisterIcons(*other.allItem, ShipArt::IconCache::dataFolder);
    Script::GameSettings::SetColourBlind(false);
    ASSERT_TRUE(fs::exists(CachePath()));
    const ino_t staleFile = Inode(CachePath());
    RegisterAndExpect(painted);
    EXPECT_NE(Inode(CachePath()), staleFile) << "written again for these icons";
    const ino_t fresh = Inode(CachePath());
    RegisterAndExpect(painted);
    EXPECT_EQ(Inode(CachePath()), fresh) << "and read from then on";
  }
}

TEST_F(IconCacheTest, AReadOnlyDataFolderStillGetsItsIconsPaintedAndNothingWritten) {
  const auto painted = Painted();
  const fs::path ro = dir_.path() / "readonly";
  fs::create_directories(ro);
  const std::string previous = ff::App::DataDir();
  for (bool staleThere : {false, true}) {
    SCOPED_TRACE(staleThere ? "a stale cache there" : "an empty folder");
    if (staleThere) WriteBytes(ro / ShipArt::kIconCacheFile, std::vector<uint8_t>(100, 7));
    ff::test::ReadOnlyFolder lock(ro);
    const std::string why = lock.Lock();
    ASSERT_TRUE(why.empty()) << why;
    ff::App::SetDataDir(ro.string());
    RegisterAndExpect(painted);
    ff::App::SetDataDir(previous);
    lock.Unlock();
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(ro)) files.push_back(e.path().filename().string());
    if (staleThere) {
      EXPECT_EQ(files, std::vector<std::string>{ShipArt::kIconCacheFile});
      EXPECT_EQ(ReadBytes(ro / ShipArt::kIconCacheFile), std::vector<uint8_t>(100, 7)) << "left as it was";
    } else {
      EXPECT_TRUE(files.empty()) << files.front();
    }
  }
}

// The cache trusts kIconArtVersion to name the painter's output: a change of the art code (or
// of the mesh picture under it) that moves a pixel must bump it, or every player's cache would
// keep showing the old icons. Pinned here with a digest of every shipped icon.
TEST_F(IconCacheTest, ThePaintedIconsAreTheOnesTheArtVersionNames) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const auto& icon : Painted())
    for (uint8_t b : icon) h = (h ^ b) * 0x100000001b3ull;
  struct Pin {
    uint32_t version;
    uint64_t digest;
  };
  constexpr Pin kPinned{1, 0x91dd4128df55cfefull};
  EXPECT_EQ(ShipArt::kIconArtVersion, kPinned.version) << "pin the new version's digest here";
  EXPECT_EQ(h, kPinned.digest) << "the icons' pixels changed: bump ShipArt::kIconArtVersion and pin 0x" << std::hex
                               << h;
}

}  // namespace
}  // namespace fftest
