// The house-ad panel in the game scene: where it sits on the merge screen, who holds it, and
// that its page never lies over a popup, the shop or another mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/ad_manager.h"
#include "game/game_scene.h"
#include "core/scene_content.h"
#include "crosspromo/settings.h"
#include "crosspromo/ui_ads.h"
#include "core/art/ship_art.h"
#include "merge/ui/authoring.h"
#include "merge/ui/shop_popup.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/crosspromo/fake_web_view.h"
#include "tests/merge/economy_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

// Runs the merge screen with shipped content and a fake web view, so a page arrives only when a
// test calls Finish. Build sets up the state and the scene, runs three frames and keeps the merge
// manager, through which Panel reaches the ad panel. The tests then cover or leave the merge
// screen, step some frames and read the fake view's visible flag and its list of loads. A page
// shows only once its load has finished and nothing hides the panel, and the two conditions are
// tried separately.
class MergeScreenPanelTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    const std::string shipped = std::string(FF_SOURCE_DIR) + "/content";
    auto content = std::make_shared<GameContent>();
    std::string error;
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with
    // half-loaded content; TearDown still runs.
    ASSERT_TRUE(LoadContent(shipped, content.get(), &error)) << error;
    // The fixture's content_ and the installed content are the same object, so the icons Build
    // registers land in the catalogue the game reads.
    content_ = content;
    InstallContent(content_);
    auto scene = std::make_shared<SceneContent>();
    ASSERT_TRUE(LoadSceneContent(shipped, scene.get(), &error)) << error;
    InstallSceneContent(scene);
    auto settings = std::make_shared<VexoAds::Settings>();
    ASSERT_TRUE(VexoAds::LoadSettings(shipped, settings.get(), &error)) << error;
    // Server and publisher are replaced before the settings are installed, so the tests do not
    // depend on the shipped values.
    settings->server = "http://ads.test";
    settings->publisherId = "pub-1";
    VexoAds::InstallSettings(settings);
    ff::Clock::SetStart(*ff::DateTime::Make(2026, 12, 20, 10, 0, 0));
    ff::Input::Reset();
    ff::System::ClearOpened();
  }
  // Clock, input and the list of opened links are shared by the whole process, so they are put
  // back for the next test.
  void TearDown() override {
    EconomyTest::TearDown();  // empties every installed content
    ff::Clock::StartFromSystem();
    ff::Input::Reset();
    ff::System::ClearOpened();
  }

  // The loading scene's survivors, then the game scene, and its first frames.
  void Build() {
    world_->BeginBatch();
    world_->CreateObject("SaveManager")->AddComponent<SaveManager>();
    world_->CreateObject("GameManager")->AddComponent<GameManager>();
    world_->CreateObject("AdManager")->AddComponent<Monetize::AdManager>();
    world_->EndBatch();
    ShipArt::RegisterIcons(*content_->allItem);
    parts_ = BuildGameScene(*world_);
    Frame(3);
    // Panel() reads through this pointer and gives null until it is set.
    mm_ = MergeManager::Instance();
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ff::Input::BeginFrame(1.f / 60.f);
      world_->Frame(1.f / 60.f);
    }
  }
  // The extra frame makes up for the fraction the cast cuts off, so at least s seconds pass: 0.5
  // gives 31 frames.
  void Seconds(float s) { Frame(static_cast<int>(s * 60) + 1); }
  VexoAds::UIAds* Panel() const { return mm_ ? mm_->uiads.Get() : nullptr; }
  FakeWebView* View() const { return views_.Last(); }
  // A missing element or one without a RectTransform gives an empty rectangle, which callers must
  // rule out before testing for overlap.
  ff::Rect RectOf(std::string_view path) const {
    ff::GameObject* go = parts_.hud.root->Find(path);
    auto* rt = go ? go->GetComponent<ff::RectTransform>() : nullptr;
    return rt ? rt->ScreenRect() : ff::Rect{};
  }

  FakeWebViews views_;
  GameSceneParts parts_;
  size_t panel_loads_before_ = 0;
};

TEST_F(MergeScreenPanelTest, TheMergeManagerHoldsThePanelOfTheMergeHudBesideTheShip) {
  Build();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel(), parts_.hud.uiads);
  EXPECT_EQ(Panel()->gameObject()->parent(), parts_.hud.root) << "shown and hidden with the merge view";
  ASSERT_NE(View(), nullptr);
  const ff::Rect r = View()->frame;
  EXPECT_EQ(r, Script::Merge::UI::authoring::kAdPanel);
  // The ad size asked for is 300 by 250, kept apart from the panel's rectangle on the screen.
  EXPECT_EQ(Panel()->width, 300);
  EXPECT_EQ(Panel()->height, 250);
  // On the screen, clear of every other part of the HUD.
  EXPECT_EQ(ff::Intersect(r, {0, 0, ff::kScreenWidth, ff::kScreenHeight}), r);
  for (const char* part : {"topBar", "shipName", "lvBadge", "forceText", "shieldText", "bagGrid", "Trash",
                           "buyButton", "shopButton", "startRushStage", "startRushBtn"}) {
    // Puts the part's name into any failure message of this pass through the loop.
    SCOPED_TRACE(part);
    const ff::Rect other = RectOf(part);
    // An empty rectangle would overlap nothing and let the next check pass for a part that is not
    // there.
    ASSERT_FALSE(other.Empty());
    EXPECT_TRUE(ff::Intersect(r, other).Empty());
  }
  // Build has already run three frames, so a panel that asked on every frame would show more than
  // one load.
  EXPECT_EQ(View()->loads.size(), 1u) << "the merge screen's panel asks once when it comes up";
}

TEST_F(MergeScreenPanelTest, APopupOverTheMergeScreenHidesThePageUntilItCloses) {
  Build();
  // Answers the load with status 200, which is what makes the page visible.
  View()->Finish(200);
  ASSERT_TRUE(View()->visible);
  ff::Popup* popup = ff::ViewSystem::Instance()->GetPopup("NewLock");
  ASSERT_NE(popup, nullptr);
  popup->Show();
  Frame();
  EXPECT_FALSE(View()->visible) << "the page never lies over a popup";
  popup->Hide();
  // Half a second leaves room for the popup to finish closing. No second Finish is called, so the
  // page that comes back is the one already loaded.
  Seconds(0.5f);
  EXPECT_TRUE(View()->visible) << "it was showing: it shows again";
}

TEST_F(MergeScreenPanelTest, HiddenFromTheHudTheShopBringsItBackOnceClosed) {
  Build();
  View()->Finish(200);
  parts_.hud.hud->HideUIAds();
  // No frame runs in between: hiding from the HUD works within the call.
  EXPECT_FALSE(View()->visible);
  PopupManager::Instance()->OpenShopPopup();
  Frame(2);
  EXPECT_FALSE(View()->visible) << "not over the shop";
  auto* shop = world_->FindObject("WeaponShop")->GetComponent<Script::UI::Popup::ShopPopup>();
  ASSERT_NE(shop, nullptr);
  // Closing the shop shows the panel even though the HUD had hidden it before the shop opened.
  shop->Close();
  Seconds(0.5f);
  EXPECT_TRUE(View()->visible) << "the shop showed the panel";
}

TEST_F(MergeScreenPanelTest, AnotherModeHidesThePageAtOnceAndTheMergeScreenAsksAgain) {
  Build();
  View()->Finish(200);
  ASSERT_TRUE(View()->visible);
  UIManager* ui = UIManager::Instance();
  // The type is set by hand, without a real change of mode, so only the panel's own check of it is
  // tested.
  ui->currentType = UIType::start;  // a fade under way
  Frame();
  EXPECT_FALSE(View()->visible);
  ui->currentType = UIType::merge;
  Frame();
  // Back in one frame without a new load, unlike the case below, where the merge view itself goes
  // away.
  EXPECT_TRUE(View()->visible);

  // The merge view goes (a run starts) and the page that was still coming stays hidden.
  panel_loads_before_ = View()->loads.size();
  parts_.hud.view->Hide(true);
  Frame();
  EXPECT_FALSE(View()->visible);
  // The answer arrives while the merge view is hidden; a finished load alone must not bring the
  // page up.
  View()->Finish(200);
  Frame();
  EXPECT_FALSE(View()->visible);
  parts_.hud.view->Show(true);
  Frame();
  // Counted against the number taken before the view was hidden, so exactly one new request is
  // allowed.
  EXPECT_EQ(View()->loads.size(), panel_loads_before_ + 1) << "back on the merge screen: a fresh ad";
  EXPECT_FALSE(View()->visible) << "until it has loaded";
  View()->Finish(200);
  EXPECT_TRUE(View()->visible);
}

TEST_F(MergeScreenPanelTest, ASteadyMergeFrameWithTheAdShowingAllocatesNothing) {
  Build();
  View()->Finish(200);
  // Two seconds of frames let buffers reach their size before the count is taken.
  Frame(120);
  const long before = AllocationCount();
  Frame(60);
  EXPECT_EQ(AllocationCount() - before, 0);
  // Confirms the page was still up after the measured frames, so the count holds for a panel that
  // is showing.
  EXPECT_TRUE(View()->visible);
}

}  // namespace
}  // namespace fftest
