// The rules of a result popup's ways out, as both popups hold them (rush/ship/result_popup.h):
// one way out only, one video at a time, the video's reward twice the plain one, none ready the
// plain one at once, every payment saved before the popup's ending, and a popup gone before its
// video answers left alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "rush/ship/result_popup.h"
#include "tests/rush/ship/hud_fixture.h"

namespace fftest {
namespace {

// A popup of the bare rules: its reward, its video button, and what its ending saw.
class ExitOwner : public ff::Component {
 public:
  int64_t reward = 70;
  ff::Ref<ff::Button> rvButton;
  Rush::result::Exits exits;
  std::vector<std::string> endings;  // the balance saved when each ending ran
  void Awake() override {
    exits.Bind(this, &reward, [this] { endings.push_back(Script::SaveManager::GetString("Money")); });
  }
};

class ExitsTest : public RushWorldTest {
 protected:
  void SetUp() override {
    RushWorldTest::SetUp();
    MakeGameManager();
  }
  // A new popup, over a balance of 1000.
  ExitOwner* MakeOwner() {
    Script::GameManager::Money = 1000;
    world_->BeginBatch();
    ff::GameObject* go = world_->CreateObject("Popup");
    auto* owner = go->AddComponent<ExitOwner>();
    owner->rvButton = ff::Ref<ff::Button>(world_->CreateObject("rv", go)->AddComponent<ff::Button>());
    world_->EndBatch();
    return owner;
  }
  HeldVideos videos_;
};

TEST_F(ExitsTest, OneWayOutPaysItsShareSavesItThenEnds) {
  struct Case {
    const char* name;
    bool adService;
    std::function<void(ExitOwner&, HeldVideos&)> steps;
    int64_t paid;
    size_t videoRequests;
    bool pendingAfter;
    int endings;
  } cases[] = {
      {"claim", true, [](ExitOwner& o, HeldVideos&) { o.exits.Claim(); }, 70, 0, false, 1},
      {"claim twice", true, [](ExitOwner& o, HeldVideos&) { o.exits.Claim(), o.exits.Claim(); }, 70, 0, false, 1},
      {"leave", true, [](ExitOwner& o, HeldVideos&) { o.exits.Leave(); }, 0, 0, false, 1},
      {"leave, then claim", true, [](ExitOwner& o, HeldVideos&) { o.exits.Leave(), o.exits.Claim(); }, 0, 0, false, 1},
      {"a video watched", true, [](ExitOwner& o, HeldVideos& v) { o.exits.AskVideo(o.rvButton), v.Watch(); }, 140, 1, false, 1},
      {"a video asked for twice, then watched", true,
       [](ExitOwner& o, HeldVideos& v) { o.exits.AskVideo(o.rvButton), o.exits.AskVideo(o.rvButton), v.Watch(); }, 140, 1,
       false, 1},
      {"no video ready", true, [](ExitOwner& o, HeldVideos& v) { o.exits.AskVideo(o.rvButton), v.NoneReady(); }, 70, 1, false, 1},
      {"no ad service at all: the press does nothing", false,
       [](ExitOwner& o, HeldVideos&) { o.exits.AskVideo(o.rvButton); }, 0, 0, false, 0},
      {"no ad service, then claim", false, [](ExitOwner& o, HeldVideos&) { o.exits.AskVideo(o.rvButton), o.exits.Claim(); },
       70, 0, false, 1},
      {"a video closed early, asked again and watched", true,
       [](ExitOwner& o, HeldVideos& v) { o.exits.AskVideo(o.rvButton), v.CloseEarly(0), o.exits.AskVideo(o.rvButton), v.Watch(1); },
       140, 2, false, 1},
      {"a video still out", true, [](ExitOwner& o, HeldVideos&) { o.exits.AskVideo(o.rvButton); }, 0, 1, true, 0},
      {"a video still out, then claim, then its reward", true,
       [](ExitOwner& o, HeldVideos& v) { o.exits.AskVideo(o.rvButton), o.exits.Claim(), v.Watch(); }, 70, 1, false, 1},
      {"the reward raised while the video plays", true,
       [](ExitOwner& o, HeldVideos& v) { o.exits.AskVideo(o.rvButton), o.reward = 90, v.Watch(); }, 180, 1, false, 1},
      {"the popup gone before its video answers", true,
       [](ExitOwner& o, HeldVideos& v) {
         o.exits.AskVideo(o.rvButton);
         ff::World::Current()->DestroyImmediate(o.gameObject());
         v.Watch();
       },
       0, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Monetize::AdManager::ResetForTests();
    if (c.adService) videos_.Install();
    videos_.requests.clear();
    const ff::Ref<ExitOwner> owner(MakeOwner());
    c.steps(*owner.Get(), videos_);
    EXPECT_EQ(Script::GameManager::Money - 1000, c.paid);
    EXPECT_EQ(videos_.requests.size(), c.videoRequests);
    if (ExitOwner* o = owner.Get()) {
      EXPECT_EQ(o->exits.VideoPending(), c.pendingAfter);
      EXPECT_EQ(o->exits.Closed(), c.endings > 0);
      ASSERT_EQ(static_cast<int>(o->endings.size()), c.endings);
      if (c.endings > 0 && c.paid > 0) {
        EXPECT_EQ(o->endings[0], std::to_string(Script::GameManager::Money)) << "saved before the ending";
      }
      if (c.videoRequests > 0) {
        EXPECT_FALSE(o->rvButton->interactable) << "the video button goes off when asked";
      }
    }
  }
}

}  // namespace
}  // namespace fftest
