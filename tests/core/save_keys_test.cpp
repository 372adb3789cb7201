// The table of saved keys (core/save_keys.h): it holds every key the game code names, once
// each, and what it says a missing or out-of-range value reads as is what the loaders do.
#include "core/save_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/game_world_fixture.h"

namespace fftest {
namespace {

namespace fs = std::filesystem;
namespace keys = Script::keys;

// A call of the save facade whose key argument is written as a literal.
struct LiteralKey {
  std::string key;
  int line;
};

// The SaveManager calls of one source text whose key argument holds a string literal. The key is
// the last argument of Save and Load (Load(object, key)), the first of the readers.
std::vector<LiteralKey> LiteralKeys(const std::string& text, int* calls = nullptr) {
  static const char* const kFirstArg[] = {"GetInt", "GetString", "HasKey", "HoldsInt"};
  static const char* const kLastArg[] = {"Save", "Load"};
  std::vector<LiteralKey> out;
  const std::string facade = "SaveManager::";
  for (size_t at = text.find(facade); at != std::string::npos; at = text.find(facade, at + 1)) {
    size_t p = at + facade.size();
    size_t name = p;
    while (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_')) ++p;
    const std::string fn = text.substr(name, p - name);
    bool last = false, known = false;
    for (const char* f : kFirstArg) known |= fn == f;
    for (const char* f : kLastArg) last |= fn == f;
    if (!known && !last) continue;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    if (p >= text.size() || text[p] != '(') continue;  // a declaration's name, a pointer taken
    // The arguments, split at the commas outside brackets and literals.
    std::vector<std::string> args(1);
    int depth = 0;
    for (++p; p < text.size(); ++p) {
      const char c = text[p];
      if (c == '"' || c == '\'') {
        const size_t open = p;
        for (++p; p < text.size() && text[p] != c; ++p)
          if (text[p] == '\\') ++p;
        args.back() += text.substr(open, p - open + 1);
        continue;
      }
      if (c == '(' || c == '{' || c == '[') ++depth;
      if (c == ')' || c == '}' || c == ']') {
        if (depth == 0) break;
        --depth;
      }
      if (c == ',' && depth == 0) {
        args.emplace_back();
        continue;
      }
      args.back() += c;
    }
    if (calls) ++*calls;
    const std::string& key = last ? args.back() : args.front();
    const size_t q = key.find('"');
    if (q == std::string::npos) continue;
    const size_t end = key.find('"', q + 1);
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    out.push_back({key.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1), line});
  }
  return out;
}

TEST(SaveKeysTest, TheScanFindsLiteralKeysInEveryFormOfCall) {
  struct Case {
    const char* code;
    std::vector<std::string> found;
  } cases[] = {
      {R"(SaveManager::Save(v, "Gold");)", {"Gold"}},
      {R"(Script::SaveManager::GetInt("TopRow", 0);)", {"TopRow"}},
      {R"(SaveManager::GetString("A", "def"); SaveManager::HasKey(std::string("B"));)", {"A", "B"}},
      {"SaveManager::Save(std::to_string(Money),\n                  \"Money\");", {"Money"}},
      {R"(SaveManager::Load(&o, "Obj"); SaveManager::Load("Gem"); SaveManager::HoldsInt("M");)", {"Obj", "Gem", "M"}},
      {R"c(SaveManager::Save(f(a, "x,)"), "K");)c", {"K"}},
      // Keys of the table, and literal values saved under them, are fine.
      {R"(SaveManager::Save("text", keys::MergeBag.name); SaveManager::GetInt(keys::TopRow);)", {}},
      {R"(SaveManager::GetInt(keys::Cheap.name); static int GetInt(const std::string& key, int def = 0);)", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    for (const LiteralKey& k : LiteralKeys(c.code)) found.push_back(k.key);
    EXPECT_EQ(found, c.found) << c.code;
  }
}

// The game's code, every rung; the facade itself takes its keys as parameters.
TEST(SaveKeysTest, TheGameCodeNamesNoKeyButThroughTheTable) {
  const fs::path root(FF_SOURCE_DIR);
  int calls = 0;
  for (const char* dir : {"core", "merge", "rush", "ads", "crosspromo", "props", "game"}) {
    ASSERT_TRUE(fs::is_directory(root / dir)) << dir;
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      const std::string rel = fs::relative(path, root).generic_string();
      if (rel == "core/save_manager.h" || rel == "core/save_manager.cpp") continue;
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      for (const LiteralKey& k : LiteralKeys(text.str(), &calls)) {
        if (keys::Find(k.key))
          ADD_FAILURE() << rel << ":" << k.line << ": the key \"" << k.key << "\" is written out; name it as keys::"
                        << k.key << " (core/save_keys.h)";
        else
          ADD_FAILURE() << rel << ":" << k.line << ": the key \"" << k.key
                        << "\" is not in the table of saved keys; add it to core/save_keys.h";
      }
    }
  }
  EXPECT_GT(calls, 30) << "the scan no longer sees the game's saves";
}

// The host keeps its own constants (it includes nothing of the game); the table lists the same.
TEST(SaveKeysTest, TheHostsKeysAreTheTablesHostEntries) {
  std::ifstream in(fs::path(FF_SOURCE_DIR) / "host/session.cpp");
  std::stringstream text;
  text << in.rdbuf();
  const std::string src = text.str();
  std::set<std::string> host, table;
  const std::string decl = "Key = \"";
  for (size_t at = src.find(decl); at != std::string::npos; at = src.find(decl, at + 1)) {
    const size_t from = at + decl.size();
    host.insert(src.substr(from, src.find('"', from) - from));
  }
  for (const keys::Key& k : keys::kAll)
    if (keys::HostKey(k)) table.insert(k.name);
  EXPECT_FALSE(host.empty()) << "no saved key found in host/session.cpp";
  EXPECT_EQ(host, table);
}

TEST(SaveKeysTest, NamesAreUniqueAndRangesHoldTheirDefaults) {
  std::set<std::string> names;
  for (const keys::Key& k : keys::kAll) {
    const std::string name = k.name;
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(names.insert(name).second) << "two entries save under \"" << name << "\"";
    EXPECT_EQ(keys::Find(name)->name, k.name);
    EXPECT_FALSE(std::string(k.writer).empty()) << name;
    if (!k.checked) continue;
    const int64_t levels = 14;
    EXPECT_LE(k.lo, k.Hi(levels)) << name;
    if (k.kind == keys::Kind::Int) {
      EXPECT_GE(k.lo, std::numeric_limits<int32_t>::min()) << name;
      EXPECT_LE(k.Hi(levels), std::numeric_limits<int32_t>::max()) << name;
      if (k.top == keys::Top::Fixed) {
        EXPECT_TRUE(k.intDefault >= k.lo && k.intDefault <= k.hi) << name << ": the default is out of range";
      }
    }
  }
  EXPECT_EQ(names.size(), keys::kAll.size());
  EXPECT_EQ(keys::Find("NoSuchKey"), nullptr);
}

using SaveKeysWorldTest = GameWorldTest;

TEST_F(SaveKeysWorldTest, AMissingKeyReadsAsItsDefault) {
  for (const keys::Key& k : keys::kAll) {
    if (k.kind == keys::Kind::Int)
      EXPECT_EQ(SaveManager::GetInt(k), k.intDefault) << k.name;
    else
      EXPECT_EQ(SaveManager::GetString(k), k.textDefault) << k.name;
    EXPECT_FALSE(SaveManager::HasKey(k.name)) << k.name << ": reading saved something";
  }
}

// The game state's own reads of its keys, on a fresh store and on values past either end of
// the table's range.
struct OwnerRead {
  const keys::Key* key;
  std::function<int64_t(GameManager*)> read;
};

std::vector<OwnerRead> OwnerReads() {
  return {
      {&keys::Gem, [](GameManager* gm) { return gm->LoadData(), int64_t{GameManager::Gem}; }},
      {&keys::TopLv, [](GameManager* gm) { return gm->LoadData(), int64_t{GameManager::TopShipLv()}; }},
      {&keys::GameLv, [](GameManager* gm) { return int64_t{gm->GameLV()}; }},
      {&keys::RushPlayTime, [](GameManager* gm) { return int64_t{gm->RushPlayTime()}; }},
      {&keys::PlayerShip, [](GameManager* gm) { return int64_t{gm->PlayerData()->shipLv}; }},
  };
}

TEST_F(SaveKeysWorldTest, TheGameStateReadsAMissingKeyAsTheTablesDefault) {
  for (const OwnerRead& r : OwnerReads()) {
    Restart();
    GameManager* gm = MakeGameManager();
    EXPECT_EQ(r.read(gm), r.key->intDefault) << r.key->name;
  }
}

TEST_F(SaveKeysWorldTest, TheGameStateKeepsASavedValueInsideTheTablesRange) {
  const auto levels = static_cast<int64_t>(content_->levelTable->itemList.size());
  for (const OwnerRead& r : OwnerReads()) {
    const keys::Key& k = *r.key;
    ASSERT_TRUE(k.checked) << k.name;
    const int64_t hi = k.Hi(levels);
    // The player's ship has no nearest level: outside the table it is the first one.
    const int64_t belowGives = k.top == keys::Top::Levels ? k.intDefault : k.lo;
    const int64_t aboveGives = k.top == keys::Top::Levels ? k.intDefault : hi;
    struct {
      int64_t saved, gives;
    } values[] = {{k.lo, k.lo}, {hi, hi}, {k.lo - 1, belowGives}, {hi + 1, aboveGives}};
    for (const auto& v : values) {
      if (v.saved < std::numeric_limits<int32_t>::min() || v.saved > std::numeric_limits<int32_t>::max()) continue;
      Restart();
      SaveManager::Save(static_cast<int>(v.saved), k.name);
      GameManager* gm = MakeGameManager();
      EXPECT_EQ(r.read(gm), v.gives) << k.name << " saved as " << v.saved;
    }
  }
}

}  // namespace
}  // namespace fftest
