// The view manager: the views of the modes with their HUDs, known only as mode HUDs, the refresh
// of the HUD of the mode in force, and a mode's HUD given back as its own type.
#include <gtest/gtest.h>

#include "core/camera_rig.h"
#include "tests/core/scene_ground_fixture.h"

namespace fftest {
namespace {

// Two modes' HUDs of different types, as the merge and rush HUDs are.
class FirstModeHud : public CountingHud {};
// Adds nothing of its own: the two HUDs differ only in type, so a lookup by type can tell them
// apart while both still pass as CountingHud.
class SecondModeHud : public CountingHud {};

using ModeTest = SceneGroundTest;

// Registers nothing itself, so each test decides which views the manager knows and in what order.
class ViewManagerTest : public SceneGroundTest {
 protected:
  // A merge view with its HUD on it and a rush view with its HUD one level down, not registered.
  void SetUp() override {
    SceneGroundTest::SetUp();
    world_->BeginBatch();
    ui_ = BuildViewManager(*world_);
    ff::GameObject* canvas = ff::Canvas::Create("Hud")->gameObject();
    ff::GameObject* m = world_->CreateObject("MergeUI", canvas);
    mergeView = m->AddComponent<ff::View>();
    mergeHud = m->AddComponent<FirstModeHud>();
    ff::GameObject* r = world_->CreateObject("RushUI", canvas);
    rushView = r->AddComponent<ff::View>();
    rushHud = world_->CreateObject("RushHud", r)->AddComponent<SecondModeHud>();
    ff::GameObject* b = world_->CreateObject("Bare", canvas);
    bareView = b->AddComponent<ff::View>();
    world_->EndBatch();
  }
  // Raw pointers into objects the world owns. Unlike the manager's references they don't turn null
  // when their object is destroyed.
  ff::View* mergeView = nullptr;
  FirstModeHud* mergeHud = nullptr;
  ff::View* rushView = nullptr;
  SecondModeHud* rushHud = nullptr;
  ff::View* bareView = nullptr;  // a view with no HUD on it or under it
};

// The refresh follows the mode in force, not the type being registered: from a baseline of 0,
// registering merge and then rush leaves the merge HUD at 2 and the rush HUD at 0.
TEST_F(ViewManagerTest, RegisteringAViewTakesTheHudOnItAndRefreshesTheCurrentMode) {
  // The HUDs may already have refreshed themselves at their creation: count from here.
  const int merge = mergeHud->updates, rush = rushHud->updates;
  ui_->RegisteUI(UIType::merge, mergeView);
  EXPECT_EQ(ui_->mergeView.Get(), mergeView);
  EXPECT_EQ(ui_->mergeUI.Get(), mergeHud);
  EXPECT_EQ(mergeHud->updates, merge + 1) << "registering refreshes the HUD of the mode in force (merge)";

  ui_->RegisteUI(UIType::rush, rushView);
  EXPECT_EQ(ui_->rushView.Get(), rushView);
  EXPECT_EQ(ui_->rushUI.Get(), rushHud) << "the HUD one level under the view";
  EXPECT_EQ(mergeHud->updates, merge + 2);
  EXPECT_EQ(rushHud->updates, rush) << "the rush is not the mode in force";
  EXPECT_EQ(ui_->mergeView.Get(), mergeView);
}

TEST_F(ViewManagerTest, RegisteringAStartViewChangesNothingButStillRefreshes) {
  ui_->RegisteUI(UIType::merge, mergeView);
  ui_->RegisteUI(UIType::rush, rushView);
  for (UIType mode : {UIType::merge, UIType::rush}) {
    ui_->currentType = mode;
    const int merge = mergeHud->updates, rush = rushHud->updates;
    // The rush view is passed on purpose: if a start registration landed in the merge slot,
    // mergeView and mergeUI would both change below.
    ui_->RegisteUI(UIType::start, rushView);
    EXPECT_EQ(ui_->mergeView.Get(), mergeView);
    EXPECT_EQ(ui_->mergeUI.Get(), mergeHud);
    EXPECT_EQ(ui_->rushView.Get(), rushView);
    EXPECT_EQ(ui_->rushUI.Get(), rushHud);
    EXPECT_EQ(mergeHud->updates - merge, mode == UIType::merge ? 1 : 0);
    EXPECT_EQ(rushHud->updates - rush, mode == UIType::rush ? 1 : 0);
  }
}

TEST_F(ViewManagerTest, UpdateRefreshesOnlyTheHudOfTheModeInForce) {
  ui_->RegisteUI(UIType::merge, mergeView);
  ui_->RegisteUI(UIType::rush, rushView);
  // The expected rise of each HUD's counter for one UpdateUI in that mode; start has no HUD, so
  // neither moves.
  struct Case {
    UIType mode;
    int merge, rush;
  } cases[] = {{UIType::merge, 1, 0}, {UIType::rush, 0, 1}, {UIType::start, 0, 0}};
  for (const auto& c : cases) {
    ui_->ChangeGameType(c.mode);
    EXPECT_EQ(ui_->currentType, c.mode);
    // Read after the mode change, so a refresh made by the switch itself would not be counted as
    // UpdateUI's.
    const int merge = mergeHud->updates, rush = rushHud->updates;
    ui_->UpdateUI();
    EXPECT_EQ(mergeHud->updates - merge, c.merge) << "mode " << static_cast<int>(c.mode);
    EXPECT_EQ(rushHud->updates - rush, c.rush) << "mode " << static_cast<int>(c.mode);
  }
}

TEST_F(ViewManagerTest, AViewWithoutAHudLeavesTheHudEmptyAndDestroyedHudsAreSkipped) {
  ui_->RegisteUI(UIType::rush, rushView);
  // Registering the same type again replaces both slots, even when the new view has no HUD to
  // offer; keeping the old HUD would refresh one that belongs to a replaced view.
  ui_->RegisteUI(UIType::rush, bareView);  // the view changes, and with it the HUD: none
  EXPECT_EQ(ui_->rushView.Get(), bareView);
  EXPECT_EQ(ui_->rushUI.Get(), nullptr);
  ui_->currentType = UIType::rush;
  const int rush = rushHud->updates;
  ui_->UpdateUI();
  EXPECT_EQ(rushHud->updates, rush) << "the HUD of the view before is not the mode's any more";

  ui_->RegisteUI(UIType::merge, mergeView);
  // Takes the HUD with it, as both components sit on this object. mergeHud dangles from here on,
  // so the checks go through the manager's reference and read no counter.
  world_->DestroyImmediate(mergeView->gameObject());
  ui_->currentType = UIType::merge;
  ui_->UpdateUI();  // a destroyed HUD reads as none
  EXPECT_EQ(ui_->mergeUI.Get(), nullptr);
}

// The lookup needs both a HUD in the mode's slot and a matching type; a base type matches too, and
// a miss gives null rather than a wrongly cast pointer.
TEST_F(ViewManagerTest, AModeGetsItsHudBackByItsTypeAndNoOtherType) {
  EXPECT_EQ(ui_->Hud<FirstModeHud>(UIType::merge), nullptr) << "nothing registered yet";
  ui_->RegisteUI(UIType::merge, mergeView);
  ui_->RegisteUI(UIType::rush, rushView);
  EXPECT_EQ(ui_->Hud<FirstModeHud>(UIType::merge), mergeHud);
  EXPECT_EQ(ui_->Hud<SecondModeHud>(UIType::rush), rushHud);
  EXPECT_EQ(ui_->Hud<CountingHud>(UIType::rush), rushHud) << "as any type it is";
  EXPECT_EQ(ui_->Hud<SecondModeHud>(UIType::merge), nullptr) << "the merge HUD is of another type";
  EXPECT_EQ(ui_->Hud<FirstModeHud>(UIType::rush), nullptr);
  // Asked for by the shared base, which either registered HUD would satisfy, so the null comes
  // from the mode and not from the type.
  EXPECT_EQ(ui_->Hud<CountingHud>(UIType::start), nullptr) << "no mode, no HUD";
}

TEST_F(ModeTest, TheViewManagerLoadsTheGameStateAtCreation) {
  // Saved before the managers exist, because the load happens while they are created. Money is
  // stored as text and must still come back as the number 777.
  SaveManager::Save(42, "Gem");
  SaveManager::Save(std::string("777"), "Money");
  world_->BeginBatch();
  gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
  // Content goes in before the batch closes and before the view manager is built.
  gm_->ApplyContent(*content_);
  BuildViewManager(*world_);
  world_->EndBatch();
  EXPECT_EQ(GameManager::Gem, 42);
  EXPECT_EQ(GameManager::Money, 777);
  EXPECT_TRUE(gm_->allCellType);
}

TEST_F(ModeTest, TheOpeningModeIsAnEditorValue) {
  auto content = std::make_shared<SceneContent>();
  content->currentType = UIType::rush;
  // Must come before the build, which takes the opening mode from the installed content. Rush is
  // used because the other tests start in merge, so a default could not pass here.
  InstallSceneContent(content);
  auto* ui = BuildViewManager(*world_);
  EXPECT_EQ(ui->currentType, UIType::rush);
}

TEST_F(ModeTest, ASecondCameraRigRemovesItsOwnObject) {
  auto* first = world_->CreateObject("CameraRig")->AddComponent<CameraRig>();
  ff::GameObject* second = world_->CreateObject("CameraRig (2)");
  // A child only the second rig has: its absence later shows that the whole object went, not just
  // the component.
  world_->CreateObject("Camera", second);
  second->AddComponent<CameraRig>();
  // The duplicate never takes the slot, even before the frame that removes it.
  EXPECT_EQ(CameraRig::Instance(), first);
  // The removal waits for a frame, but a frame of zero length is enough.
  world_->Frame(0);
  EXPECT_FALSE(world_->FindObject("CameraRig (2)"));
  EXPECT_FALSE(world_->FindObject("Camera"));
  EXPECT_EQ(CameraRig::Instance(), first);
  world_->DestroyImmediate(first->gameObject());
  EXPECT_EQ(CameraRig::Instance(), nullptr) << "a destroyed rig leaves the slot empty";
}

}  // namespace
}  // namespace fftest
