#include "fuzz/support/harness.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ads/ad_content.h"
#include "ads/ad_manager.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/ground_scene.h"
#include "core/popup_manager.h"
#include "core/save_manager.h"
#include "core/scene_content.h"
#include "core/ui_manager.h"
#include "crosspromo/settings.h"
#include "core/game_content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "merge/merge_scene.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "props/props_content.h"
#include "rush/course/block_spawner.h"
#include "rush/course/course_build.h"
#include "rush/course/rush_content.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/hud_content.h"
#include "rush/ship/rush_scene.h"

namespace fuzz {

namespace fs = std::filesystem;
using namespace Script;
using namespace Script::Merge;

void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::abort();
}

namespace {

// A scratch folder for this process (content copies, the app's data folder), removed at exit.
const fs::path& Scratch() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("ff-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(d, ec);
    fs::create_directories(d / "content");
    fs::create_directories(d / "data");
    fs::copy(fs::path(FF_SOURCE_DIR) / "content", d / "content",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec) Broken("cannot copy the shipped content: " + ec.message());
    std::atexit([] {
      std::error_code e;
      fs::remove_all(Scratch(), e);
    });
    return d;
  }();
  return dir;
}

// Once per process: logs off stderr (the messages are what the game would print; at thousands
// of inputs a second they only slow the run), a fixed clock and locale, the shipped content in
// force.
void Init() {
  static const bool done = [] {
    ff::Log::SetStderr(false);
    ff::Locale::Set("en-US");
    ff::App::SetDataDir((Scratch() / "data").string());
    ff::App::SetContentDir((Scratch() / "content").string());
    std::string error;
    auto merge = std::make_shared<GameContent>();
    auto scene = std::make_shared<SceneContent>();
    auto rush = std::make_shared<Rush::RushContent>();
    const std::string dir = (Scratch() / "content").string();
    if (!LoadContent(dir, merge.get(), &error) || !LoadSceneContent(dir, scene.get(), &error) ||
        !Rush::LoadRushContent(dir, rush.get(), &error))
      Broken("the shipped content does not load: " + error);
    InstallContent(merge);
    InstallSceneContent(scene);
    Rush::InstallRushContent(rush);
    return true;
  }();
  (void)done;
}

// The class-level values of a program that has just started (the content stays installed). A
// torn-down world leaves the single-instance slots empty by itself.
void ResetStatics() {
  GameManager::ResetForTests();
  Monetize::AdManager::ResetForTests();
}

const ff::DateTime kNow{2026, 12, 20, 10, 0, 0};

// What a launch leaves in the store, keyed and comparable.
std::string Snapshot(const ff::PrefStore& store) { return store.ToJsonText(); }

// What the game wrote under the keys of the table has the table's kind and lies inside its range.
// A value still as planted is not the game's writing (a key it reads and leaves, like FirstPlay).
void CheckWrittenKeys(const ff::PrefStore& store, const std::vector<SavedValue>& planted, int64_t levels) {
  for (const keys::Key& k : keys::kAll) {
    if (!store.HasKey(k.name)) continue;
    const bool isInt = store.KindOf(k.name) == ff::PrefKind::Int;
    const int32_t i = isInt ? store.GetInt(k.name) : 0;
    const std::string s = isInt ? std::string() : store.GetString(k.name);
    const SavedValue* was = nullptr;  // the last value planted under the key is the one the store got
    for (const auto& v : planted)
      if (v.key == k.name) was = &v;
    if (was && was->isInt == isInt && (isInt ? was->i == i : was->s == s)) continue;
    const std::string what = std::string(k.name) + " written as " + (isInt ? std::to_string(i) : "\"" + s + "\"");
    Expect(isInt == (k.kind == keys::Kind::Int), what + ", not of its kind");
    if (!k.checked) continue;
    const auto inRange = [&](int64_t v) { return v >= k.lo && (k.top == keys::Top::Item || v <= k.Hi(levels)); };
    if (isInt) {
      Expect(inRange(i), what + ", outside its range");
      continue;
    }
    std::string_view rest(s);
    while (!rest.empty()) {
      const size_t comma = k.list ? rest.find(',') : rest.size();
      Expect(comma != std::string_view::npos, what + ", an entry not followed by a comma");
      const std::string_view piece = rest.substr(0, comma);
      int64_t v = 0;
      const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
      Expect(!piece.empty() && ec == std::errc{} && end == piece.data() + piece.size() && inRange(v),
             what + ", \"" + std::string(piece) + "\" is not a number in its range");
      rest.remove_prefix(std::min(rest.size(), comma + 1));
    }
  }
}

// One launch of the program on the store: the loading scene's game state, then the merge
// scene's managers in one batch, the first frame, every saved value read by its owner, a quit.
void Launch(const GameContent& content) {
  ResetStatics();
  ff::Clock::SetStart(kNow);
  auto world = std::make_unique<ff::World>();
  world->BeginBatch();
  GameManager* gm = BuildGameState(*world, nullptr);
  gm->ApplyContent(content);
  world->EndBatch();

  // The scene's managers as the game scene's recipe builds them, without the screens.
  world->BeginBatch();
  GameController* ctrl = BuildSceneController(*world);
  BuildViewManager(*world);
  BuildPopupManager(*world);
  Merge::MergeScene merge(*world);
  MergeManager* mm = merge.parts().manager;
  InventoryManager* inv = merge.parts().inventory;
  inv->ApplyContent(content);
  ctrl->UseBag(inv);
  Rush::RushSceneOptions rushOnly;
  rushOnly.hud = rushOnly.popups = rushOnly.runTemplate = false;
  Rush::RushManager* rush = Rush::BuildRushScene(*world, nullptr, rushOnly).manager;
  world->EndBatch();
  world->Frame(0);

  // The state the load left.
  const auto levels = static_cast<int32_t>(content.levelTable->itemList.size());
  Expect(GameManager::TopShipLv() >= 0 && GameManager::TopShipLv() <= GameManager::MaxItemLv,
         "TopLv " + std::to_string(GameManager::TopShipLv()) + " outside 0.." + std::to_string(GameManager::MaxItemLv));
  Expect(gm->allCellType && gm->allCellType->itemList.size() == content.levelTable->itemList.size(),
         "the live level table lost levels");
  for (auto& cell : gm->allCellType->itemList) {
    Expect(cell.item != nullptr, "a level of the live table has no item");
    Expect(cell.buyCount >= 0 && cell.buyCount <= cell.item->MaxBuyCount(),
           "BuyCount " + std::to_string(cell.buyCount) + " at level " + std::to_string(cell.item->itemLv) +
               " outside what its price follows");
    (void)cell.NeedMoney();
    (void)cell.NeedBaseMoney();
  }
  Expect(inv->tempbag != nullptr, "no live bag");
  for (const auto& cell : inv->tempbag->itemList)
    if (cell.item)
      Expect(cell.item->itemLv >= 1 && cell.item->itemLv <= levels,
             "a bag cell holds level " + std::to_string(cell.item->itemLv));
  const ShipRef ship = gm->PlayerData();
  Expect(ship && ship->shipLv >= 1 && ship->shipLv <= levels, "the player's ship is outside the table");
  (void)gm->GameLV();
  (void)gm->rushDistance();
  (void)gm->RushPlayTime();
  (void)gm->GetNewShip();
  (void)gm->MinEasyBuyLv();
  (void)gm->CanEasyBuyLv();
  (void)mm->CheapLv();
  (void)rush->TopRowPass();
  // What play does next with the loaded values: the stage's row counts, the next run's number,
  // a payout of the whole bag and a gem claim must all stay in range.
  const int64_t stage = gm->GameLV();
  Expect((stage + 28) * 2 <= INT32_MAX && stage * 2 + 55 <= INT32_MAX && stage + 1 <= INT32_MAX,
         "GameLv " + std::to_string(stage) + " overflows a stage's rows");
  Expect(gm->RushPlayTime() < INT32_MAX, "RushPlayTime leaves no room for the next run");
  int64_t income = 0;
  for (const auto& cell : inv->tempbag->itemList)
    if (cell.item) income += cell.item->GenerateMoney();
  Expect(GameManager::Money <= INT64_MAX - income * 1'000'000,
         "Money " + std::to_string(GameManager::Money) + " overflows with income");
  Expect(GameManager::Gem <= INT32_MAX - 1'000'000,
         "Gem " + std::to_string(GameManager::Gem) + " overflows with a claim");
  // No load leaves a balance the game never writes.
  Expect(GameManager::Money >= keys::Money.lo, "Money " + std::to_string(GameManager::Money) + " below 0 after the load");
  Expect(GameManager::Gem >= keys::Gem.lo, "Gem " + std::to_string(GameManager::Gem) + " below 0 after the load");
  (void)GameManager::NumFormat(GameManager::Money);
  (void)GameManager::NumFormat(GameManager::Gem);
  (void)PopupManager::RushReward(rush->TopRowPass());
  (void)gm->GetReturnRward(8.f);

  // A quit saves everything (the controller's quit hook).
  mm->SaveData();
  world->Quit();
  Expect(ctrl->started(), "the game controller never started");
  world.reset();
  ResetStatics();
}

// A run of the course the content describes, no ship in the lane: rows are built, come down,
// level up their strengths, speed and spacing, and go round, for thirty seconds of game time.
void RunCourse(const Rush::RushContent& content) {
  ResetStatics();
  ff::PrefStore store;
  ff::PrefStore* previous = ff::SetPrefs(&store);
  ff::Random::Seed(7);
  {
    auto world = std::make_unique<ff::World>();
    world->time().maximumDeltaTime = 1000.f;
    ff::Physics::Enable(*world);
    world->BeginBatch();
    world->CreateObject("GameManager")->AddComponent<GameManager>()->ApplyContent(*InstalledContent());
    auto* manager = world->CreateObject("RushManager")->AddComponent<Rush::RushManager>();
    manager->ApplyContent(content);
    world->EndBatch();
    ff::GameObject* game = world->CreateObject("RushGame");
    manager->RegisterRushGame(game);
    const Rush::CourseParts parts = Rush::BuildCourse(game, content);
    Expect(parts.spawner && parts.controller, "an accepted course has no spawner or controller");
    for (int i = 0; i < 300; ++i) world->Frame(0.1f);
  }
  ResetStatics();
  ff::SetPrefs(previous);
}

}  // namespace

SavedValue Int(std::string key, int32_t v) { return SavedValue{std::move(key), true, v, {}}; }
SavedValue Str(std::string key, std::string_view v) { return SavedValue{std::move(key), false, 0, std::string(v)}; }

SavedValue Saved(const keys::Key& key, std::string_view v) {
  if (key.kind == keys::Kind::Text) return Str(key.name, v);
  int64_t n = 0;
  std::from_chars(v.data(), v.data() + v.size(), n);
  return Int(key.name, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))));
}

std::vector<SavedValue> OrdinarySave() {
  static const std::pair<const keys::Key*, const char*> kOrdinary[] = {
      {&keys::FirstPlay, "1"},
      {&keys::Gem, "35"},
      {&keys::Money, "123456"},
      {&keys::TopLv, "4"},
      {&keys::BuyCount, "3,2,1,0,0,0,0,0,0,0,0,0,0,0,"},
      {&keys::MergeBag, "1,2,0,3,0,0,0,0,4,0,0,0,"},
      {&keys::QuitDate, "12/20/2026 07:00:00 AM"},
      {&keys::QuitTime, "1797750000"},  // 2026-12-20 07:00:00 UTC
      {&keys::PlayerShip, "3"},
      {&keys::GameLv, "2"},
      {&keys::RushPlayTime, "5"},
      {&keys::Cheap, "2"},
      {&keys::TopRow, "41"},
      {&keys::NewLockOpen, "0"},
      {&keys::RunReward, "0"},
      {&keys::DeviceId, "0b7e3c1a-5d2f-4e8b-9a6c-3f1d2e4b5a69"},
      {&keys::MusicVolume, "80"},
      {&keys::SoundVolume, "100"},
      {&keys::ColourBlind, "0"},
      {&keys::LargerText, "0"},
      {&keys::FirstRunHint, "2"},  // a returning player: the hint is done
  };
  // A key the game saves gets an ordinary value here, so that every target's save holds it.
  for (const keys::Key& k : keys::kAll) {
    bool listed = keys::HostKey(k);
    for (const auto& [key, value] : kOrdinary) listed |= std::string_view(key->name) == k.name;
    Expect(listed, std::string("the ordinary save has no value under \"") + k.name + "\"");
  }
  std::vector<SavedValue> out;
  for (const auto& [key, value] : kOrdinary) out.push_back(Saved(*key, value));
  return out;
}

std::vector<SavedValue> With(std::vector<SavedValue> values, SavedValue v) {
  for (auto& e : values)
    if (e.key == v.key) {
      e = std::move(v);
      return values;
    }
  values.push_back(std::move(v));
  return values;
}

std::vector<SavedValue> Without(std::vector<SavedValue> values, std::string_view key) {
  std::erase_if(values, [&](const SavedValue& e) { return e.key == key; });
  return values;
}

std::vector<SavedValue> ParseSaveLines(std::string_view text) {
  std::vector<SavedValue> out;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    const size_t a = line.find(' ');
    if (a == std::string_view::npos || a + 2 > line.size() || (a + 2 < line.size() && line[a + 2] != ' ')) continue;
    const std::string key(line.substr(0, a));
    const char kind = line[a + 1];
    const std::string_view value = a + 3 <= line.size() ? line.substr(a + 3) : std::string_view();
    if (kind == 'i') {
      int64_t v = 0;
      std::from_chars(value.data(), value.data() + value.size(), v);
      out.push_back(Int(key, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)))));
    } else if (kind == 's') {
      out.push_back(Str(key, value));
    } else if (const keys::Key* k = keys::Find(key); kind == '=' && k) {
      out.push_back(Saved(*k, value));
    }
  }
  return out;
}

void RunLoadPath(const std::vector<SavedValue>& values) {
  Init();
  const GameContent* content = InstalledContent();
  ff::PrefStore store;  // never opened: the values live in memory only
  ff::PrefStore* previous = ff::SetPrefs(&store);
  for (const auto& v : values) {
    if (v.isInt)
      store.SetInt(v.key, v.i);
    else
      store.SetString(v.key, v.s);
  }
  Launch(*content);
  CheckWrittenKeys(store, values, static_cast<int64_t>(content->levelTable->itemList.size()));
  const std::string first = Snapshot(store);
  Launch(*content);
  const std::string second = Snapshot(store);
  ff::SetPrefs(previous);
  Expect(first == second, "a second launch saved something else:\n  first:  " + first + "\n  second: " + second);
  ff::Audio::ClearHistory();
}

void RunContentFile(const char* file, const uint8_t* data, size_t size) {
  Init();
  const fs::path dir = Scratch() / "content";
  const fs::path target = dir / file;
  {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string d = dir.string();
  const std::string name(file);
  std::string error;
  bool ok = false;
  if (name == "scene.json") {
    SceneContent c;
    ok = LoadSceneContent(d, &c, &error);
  } else if (name == "rush_hud.json") {
    Rush::RushHudContent c;
    ok = Rush::LoadRushHudContent(d, &c, &error);
  } else if (name == "ads.json") {
    Monetize::AdContent c;
    ok = Monetize::LoadAdContent(d, &c, &error);
    if (ok) Expect(Monetize::IsTestAdsMode(c.testAds), "an accepted ads.json has an unknown test-ad mode");
  } else if (name == "props.json") {
    Props::PropsContent c;
    ok = Props::LoadPropsContent(d, &c, &error);
    if (ok) {
      // Every accepted prop stands in the side strips and its pools stay inside their bound.
      for (const Props::PropSettings& prop : c.props) {
        const float x = prop.position.x < 0 ? -prop.position.x : prop.position.x;
        Expect(x >= Props::kSideInnerX && x <= Props::kSideOuterX && prop.position.y >= Props::kSideLowY &&
                   prop.position.y <= Props::kSideHighY,
               "an accepted prop stands outside the side strips");
        const Props::PoolPlan plan = Props::PlanPools(c, prop, Props::kPoolStep);
        for (int n : {plan.bullet, plan.bulletBig, plan.rocket, plan.torpedo, plan.torpedoBig, plan.flash})
          Expect(n >= 0 && n <= Props::kMaxPoolCopies, "an accepted prop needs a pool beyond its bound");
      }
    }
  } else if (name == "crosspromo.json") {
    VexoAds::Settings c;
    ok = VexoAds::LoadSettings(d, &c, &error);
    if (ok && c.Enabled()) {
      Expect(c.server.rfind("http://", 0) == 0 || c.server.rfind("https://", 0) == 0,
             "an accepted server is not http(s): \"" + c.server + "\"");
      Expect(!c.publisherId.empty(), "an accepted server has no publisher id");
      for (unsigned char ch : c.publisherId)
        Expect(std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~',
               "an accepted publisher id holds a character outside letters, digits and -._~");
    }
    if (ok) Expect(c.panel.width > 0 && c.panel.height > 0, "an accepted panel has no size");
  } else if (name == "rush_spawn.json" || name == "block_queue.json" || name == "rush_course.json" ||
             name == "rush_ship.json") {
    Rush::RushContent c;
    ok = Rush::LoadRushContent(d, &c, &error);
    if (ok) RunCourse(c);
  } else {
    GameContent c;
    ok = LoadContent(d, &c, &error);
    if (ok) {
      // What the game computes from the table: every level's prices, income and sale value,
      // up to the last purchase its counter allows; then a fresh player's start on it.
      for (auto& cell : c.levelTable->itemList) {
        ItemData_SO& item = *cell.item;
        const int32_t most = item.MaxBuyCount();
        (void)item.GetExpendMoney(0);
        (void)item.GetExpendMoney(most);
        (void)item.GenerateMoney();
        (void)item.NeedNormalCount();
        (void)item.RecoverMoney();
      }
      Expect(c.bag && !c.bag->itemList.empty(), "an accepted bag has no cells");
      ff::PrefStore store;
      ff::PrefStore* previous = ff::SetPrefs(&store);
      Launch(c);
      ff::SetPrefs(previous);
    }
  }
  // A refusal names a file of the folder (a changed table may make another file wrong) and a
  // field or the reason.
  Expect(ok || (error.rfind(d + "/", 0) == 0 && error.find(".json: ") != std::string::npos),
         "a refusal that does not name its file: \"" + error + "\"");
  // The next input starts from the shipped file again.
  std::error_code ec;
  fs::copy_file(fs::path(FF_SOURCE_DIR) / "content" / file, target, fs::copy_options::overwrite_existing, ec);
}

}  // namespace fuzz
