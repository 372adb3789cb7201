// The game scene as the loading screen lets it in, built from the shipped content: what it holds
// and how it is wired, the ship display seen through the HUD's clear band at every angle of the
// turntable, the first frame's ship and boosts, the merge burst and the return reward's popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "core/ground_scene.h"
#include "core/camera_rig.h"
#include "core/game_controller.h"
#include "game/game_scene.h"
#include "game/mode_views.h"
#include "core/scene_content.h"
#include "core/ship_display.h"
#include "core/art/ship_art.h"
#include "merge/game_test.h"
#include "merge/ui/merge_popups.h"
#include "merge/ui/ship_render_ui.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "rush/course/rush_manager.h"
#include "tests/game/shipped_scene_fixture.h"
#include "tests/merge/economy_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

// Brings up the game state and the game scene on it, then checks the result through the handles
// BuildGameScene returns, the singletons and the objects in the world. Tests that need a certain
// player write the save before calling Build, so the managers find it when they come up. After
// that Frame drives input and world together, and the checks follow. Geometry tests skip the
// frames and turn the display by hand, projecting vertices through the scene's camera. The last
// test does without Build and reaches the scene by its registered name.
class GameSceneTest : public ShippedSceneTest {
 protected:
  // What the loading scene leaves behind (the save store, the game state, the ad facade), then
  // the game scene.
  void Build() {
    world_->BeginBatch();
    gm_ = BuildGameState(*world_, &Tracking::TrackingProxy::Track);
    world_->CreateObject("AdManager")->AddComponent<Monetize::AdManager>();
    world_->EndBatch();
    // The icons go into the catalogue before the scene is built on it.
    ShipArt::RegisterIcons(*content_->allItem);
    parts_ = BuildGameScene(*world_);
  }
  // One step of the game loop. The input frame opens first with the same dt, then the world runs.
  // At the default step sixty calls make one second, which is how the longer loops below count
  // time.
  void Frame(float dt = 1.f / 60.f) {
    ff::Input::BeginFrame(dt);
    world_->Frame(dt);
  }

  // Levels count from 1 and children from 0, so Model(9) is child 8. This holds only while the
  // display keeps its models in level order, which a test below checks.
  ff::GameObject* Model(int level) const { return parts_.shipRender->GetChild(static_cast<size_t>(level - 1)); }
  // The same shift from level to index. A level outside the table throws from at() instead of
  // reading past the end; level 0 wraps to a huge index and throws too.
  const ItemRef& Item(int level) const { return content_->levelTable->itemList.at(static_cast<size_t>(level - 1)).item; }

  // Filled by Build; until then the handles must not be used.
  GameSceneParts parts_;
};

// ---- what the scene holds ----

TEST_F(GameSceneTest, TheSceneControllerRunsTheInventoryManagersBag) {
  Build();
  InventoryManager* inv = InventoryManager::Instance();
  ASSERT_TRUE(inv);
  EXPECT_EQ(parts_.controller->Bag(), static_cast<MergeBag*>(inv)) << "handed over by the recipe";
  // The bag itself is compared straight after Build, but its data only after one frame, since the
  // controller binds it then.
  Frame();
  ASSERT_TRUE(inv->tempbag);
  EXPECT_EQ(parts_.controller->currentBagData, inv->tempbag) << "bound on the first frame";
}

// The debug aid is in the scene only with --debug; there its A key adds a level-1 item to the
// bag, and without it the key adds nothing.
class DebugAidSceneTest : public GameSceneTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The debug flag is static and outlives the test, so it is cleared here, where it runs even
  // after a failed ASSERT. Otherwise the next test would inherit it.
  void TearDown() override {
    ff::App::SetDebug(false);
    GameSceneTest::TearDown();
  }
};

TEST_P(DebugAidSceneTest, TheAKeyAddsALevelOneItemOnlyWithDebug) {
  const bool debug = GetParam();
  // Set before Build, so the whole scene comes up under the flag being tested.
  ff::App::SetDebug(debug);
  Build();
  Frame();
  InventoryManager* inv = InventoryManager::Instance();
  ASSERT_TRUE(inv && inv->tempbag);
  // Without debug there is no such object. The null passes through to aid, where it is the
  // expected result rather than a crash.
  ff::GameObject* go = world_->FindObject("GameTest");
  auto* aid = go ? go->GetComponent<GameTest>() : nullptr;
  EXPECT_EQ(aid != nullptr, debug);
  if (aid) {
    EXPECT_EQ(aid->allcells, content_->allItem) << "the installed catalogue";
    EXPECT_EQ(aid->cell, content_->allItem->itemList.front());
  }
  // Levels of the filled cells in slot order, with empty cells skipped. A bag of 1, empty, 2 gives
  // {1, 2}.
  auto levels = [inv] {
    std::vector<int> out;
    for (const auto& c : inv->tempbag->itemList)
      if (c.item) out.push_back(c.item->itemLv);
    return out;
  };
  std::vector<int> want = levels();
  // The new item is expected behind every item already in the bag: {1, 1} must become {1, 1, 1}.
  // Without debug the list must stay exactly as it was.
  if (debug) want.push_back(1);
  ff::Input::FeedKeyDown("A");  // pressed during the frame, as the host feeds it
  // The world is stepped directly, because Frame() would begin a new input frame between the key
  // press and the update that should see it.
  world_->Frame(1.f / 60.f);
  ff::Input::FeedKeyUp("A");
  // The levels are read one frame after the release, so a single press that added a second item
  // would show up as well.
  Frame();
  EXPECT_EQ(levels(), want);
}

// Bool() yields false and true, and the lambda turns them into the suffixes Off and On in the test
// names.
INSTANTIATE_TEST_SUITE_P(Debug, DebugAidSceneTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

TEST_F(GameSceneTest, TheManagersAndViewsAreThereAndWired) {
  Build();
  EXPECT_TRUE(UIManager::Instance());
  EXPECT_TRUE(PopupManager::Instance());
  EXPECT_TRUE(MergeManager::Instance());
  EXPECT_TRUE(MergeController::Instance());
  ASSERT_TRUE(InventoryManager::Instance());
  EXPECT_TRUE(Rush::RushManager::Instance());
  ASSERT_TRUE(CameraRig::Instance());
  EXPECT_EQ(CameraRig::Instance()->gameObject(), parts_.camera->gameObject()) << "the marker sits on the camera holder";
  EXPECT_EQ(GameManager::Instance(), gm_) << "the loading scene's game state, no second copy";
  EXPECT_EQ(gm_->gameCtrl.Get(), parts_.controller);

  // The bag grid is the inventory manager's and was filled when it woke.
  InventoryManager* inv = InventoryManager::Instance();
  EXPECT_EQ(inv->bagContainer.Get(), parts_.hud.bagGrid);
  EXPECT_EQ(inv->dragCanvas.Get(), parts_.hud.dragCanvas);
  // Fatal, because the loop below indexes twelve slots. Their names run from Slot0 to Slot11, so
  // the order is checked along with the count.
  ASSERT_EQ(parts_.hud.bagGrid->slots.size(), 12u);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(parts_.hud.bagGrid->slots[i]->gameObject()->name, "Slot" + std::to_string(i));
  EXPECT_EQ(parts_.hud.bagGrid->data, inv->tempbag);

  // The scene controller holds the display and the boost; the HUD's touch area turns the display.
  EXPECT_EQ(parts_.controller->shipRender.Get(), parts_.shipRender);
  EXPECT_TRUE(parts_.controller->boostPrefab);
  EXPECT_EQ(parts_.hud.shipTouch->ship.Get(), parts_.shipRender);
  ASSERT_TRUE(parts_.mergeEffect);
  // The merge controller refers to the effect's game object while parts_ keeps the particle
  // component, hence the step through gameObject().
  EXPECT_EQ(MergeController::Instance()->mergeEffect.Get(), parts_.mergeEffect->gameObject());
  // Compared exactly, since the speed is expected to arrive from the installed content unchanged.
  EXPECT_EQ(parts_.controller->shipRenderSpeed, InstalledSceneContent()->shipRenderSpeed);

  ff::ViewSystem* views = ff::ViewSystem::current();
  // The views are asserted before they are asked whether they are shown, so a missing one ends the
  // test with a message instead of a null access.
  ASSERT_TRUE(views);
  ASSERT_TRUE(views->GetView(kMergeView));
  ASSERT_TRUE(views->GetView(kRushView));
  ASSERT_TRUE(views->GetView(kFadeView));
  EXPECT_TRUE(views->GetView(kMergeView)->IsShown()) << "the game opens on the merge screen";
  EXPECT_FALSE(views->GetView(kRushView)->IsShown());
  EXPECT_FALSE(views->GetView(kFadeView)->IsShown());
  EXPECT_EQ(UIManager::Instance()->mergeView.Get(), views->GetView(kMergeView));
  EXPECT_EQ(UIManager::Instance()->rushView.Get(), views->GetView(kRushView));
  for (const char* popup : {"NewLock", "OfflineReward", "WeaponShop", "SignPopup"})
    EXPECT_TRUE(views->HasPopup(popup)) << popup;
}

TEST_F(GameSceneTest, TheDisplayHoldsEveryLevelsOwnModelInLevelOrder) {
  Build();
  ff::GameObject* display = parts_.shipRender;
  EXPECT_NEAR(display->transform.EulerAngles().x, UI::ShipRenderUI::kTilt, 1e-3f);
  const size_t levels = content_->levelTable->itemList.size();
  // Must hold before the loop, which uses the same level number to index both the display's
  // children and the level table.
  ASSERT_EQ(display->ChildCount(), levels);
  float lastShown = 0;
  for (int lv = 1; lv <= static_cast<int>(levels); ++lv) {
    ff::GameObject* model = Model(lv);
    EXPECT_EQ(model->name, "Ship" + std::to_string(lv));
    auto* mr = model->GetComponent<ff::MeshRenderer>();
    ASSERT_TRUE(mr) << lv;
    ASSERT_TRUE(mr->mesh && mr->mesh->Valid()) << lv;
    ASSERT_TRUE(mr->material);
    EXPECT_EQ(mr->material->shader, ff::Material::Shader::Lit);
    const ShipLook& look = Item(lv)->shipData->look;
    // The expected mesh is built afresh from the same look and level and compared vertex by
    // vertex, so BuildMesh has to give the same result each time it is called.
    EXPECT_EQ(mr->mesh->vertices, ShipArt::BuildMesh(look, lv)->vertices) << "level " << lv << " shows its own ship";

    // Both the anchors and the halo are checked against this one description, so the scene's
    // models have to follow it when it changes.
    const ShipArt::Aura aura = ShipArt::AuraOf(look, lv);
    ff::GameObject* points = model->Find("BoostPoint");
    ASSERT_TRUE(points) << lv;
    // Fatal, as the loop below reads one child per exhaust. Position k must match exhaust k, so
    // the order counts too.
    ASSERT_EQ(points->ChildCount(), aura.exhausts.size()) << "one anchor per engine nozzle, level " << lv;
    ASSERT_GE(points->ChildCount(), 1u);
    for (size_t k = 0; k < aura.exhausts.size(); ++k)
      EXPECT_EQ(points->GetChild(k)->transform.localPosition, aura.exhausts[k]);
    EXPECT_EQ(model->Find("Aura") != nullptr, aura.halo) << "the halo of the crystal and glowing tiers, level " << lv;

    // No level is shown smaller than the one before (most are clearly larger).
    float reach = 0;
    // Reach is the greatest distance from the model's origin in the x-z plane; height is left out
    // because the turntable turns about y. A vertex at (3, 5, 4) has reach 5, and with a scale of
    // 0.5 it is shown at 2.5.
    for (const ff::Vector3& v : mr->mesh->vertices) reach = std::max(reach, std::hypot(v.x, v.z));
    const float shown = reach * model->transform.localScale.x;
    // Strictly greater: two neighbouring levels of equal size fail as well. Starting lastShown at
    // 0 makes level 1 prove it has any size at all.
    EXPECT_GT(shown, lastShown) << "level " << lv;
    lastShown = shown;
  }
}

TEST_F(GameSceneTest, EveryShipFitsTheClearBandAndShowsItsTopAtEveryAngle) {
  Build();
  ff::Camera* cam = parts_.camera;
  ASSERT_EQ(ff::Camera::main(), cam);
  ff::GameObject* display = parts_.shipRender;
  // Read once, since no frame runs in this test and only the display is turned.
  const ff::Vector3 eye = cam->gameObject()->transform.Position();
  // Inside the ship area, left of the house-ad panel with a gap, and clear of the level disc and
  // the power and shield lines at every angle of the turn.
  const ff::Rect area = Merge::UI::authoring::kShipArea;
  const ff::Rect ad = Merge::UI::authoring::kAdPanel;
  // The band starts 20 right of the ship area's edge and ends 20 short of the ad panel. With
  // area.x at 0 and ad.x at 700 it would begin at 20 and be 660 wide.
  const ff::Rect band{area.x + 20, area.y, ad.x - 20 - (area.x + 20), area.h};
  // A name that is not found gives an empty rectangle.
  auto rectOf = [&](const char* name) {
    ff::GameObject* go = parts_.hud.root->Find(name);
    return go ? go->GetComponent<ff::RectTransform>()->ScreenRect() : ff::Rect{};
  };
  const ff::Rect clearOf[] = {rectOf("lvBadge"), rectOf("forceText"), rectOf("shieldText")};
  // An empty rectangle intersects nothing, so a renamed HUD element would let the overlap check
  // below pass without testing anything. This stops that.
  for (const ff::Rect& r : clearOf) ASSERT_FALSE(r.Empty());
  for (int lv = 1; lv <= static_cast<int>(display->ChildCount()); ++lv) {
    ff::GameObject* model = Model(lv);
    const auto& mesh = *model->GetComponent<ff::MeshRenderer>()->mesh;
    for (int yaw = 0; yaw < 360; yaw += 10) {
      // Turning the parent turns every model with it, and TransformPoint carries the turn into the
      // vertices. Whether the model is active does not matter, as only its transform is used.
      display->transform.SetEulerAngles({UI::ShipRenderUI::kTilt, static_cast<float>(yaw), 0});
      // The box starts inside out, so the first vertex sets all four edges. Points at (100, 300)
      // and (400, 200) then give x 100..400 and y 200..300.
      ff::Rect box{1e9f, 1e9f, 0, 0};
      float x1 = -1e9f, y1 = -1e9f;
      for (const ff::Vector3& v : mesh.vertices) {
        const ff::Vector3 s = cam->WorldToScreenPoint(model->transform.TransformPoint(v));
        box.x = std::min(box.x, s.x);
        box.y = std::min(box.y, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
      }
      // Two opposite corners are enough, because both the box and the band lie square to the
      // screen's axes.
      EXPECT_TRUE(band.Contains({box.x, box.y}) && band.Contains({x1, y1}))
          << "level " << lv << " at " << yaw << " degrees spans x " << box.x << ".." << x1 << ", y " << box.y << ".."
          << y1;
      const ff::Rect shown{box.x, box.y, x1 - box.x, y1 - box.y};
      for (const ff::Rect& r : clearOf)
        EXPECT_TRUE(ff::Intersect(shown, r).Empty()) << "level " << lv << " at " << yaw << " degrees";
      // The camera sees the ship's top, never its underside.
      const ff::Vector3 up = display->transform.Up();
      // The dot product of unit vectors is the cosine of the angle between them. Above 0.15 means
      // the ship's up axis is less than about 81 degrees from the line to the eye, so it is never
      // seen quite edge-on.
      const ff::Vector3 toEye = (eye - display->transform.Position()).Normalized();
      EXPECT_GT(ff::Vector3::Dot(up, toEye), 0.15f) << "level " << lv << " at " << yaw << " degrees";
    }
  }
}

TEST_F(GameSceneTest, TheCameraSeesTheDisplayThroughTheHudsClearBand) {
  Build();
  Frame();
  const ff::Vector3 centre = parts_.camera->WorldToScreenPoint(parts_.shipRender->transform.Position());
  EXPECT_NEAR(centre.x, ShipDisplay::kScreenCentre.x, 1.f);
  EXPECT_NEAR(centre.y, ShipDisplay::kScreenCentre.y, 1.f);
  // What lies over it on the screen is the HUD's touch area, which paints nothing.
  ff::GameObject* hit = ff::EventSystem::current()->Raycast(ShipDisplay::kScreenCentre);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "shipTouch");
  // The image is wholly transparent yet still takes the touch, which is what lets the ship show
  // through it.
  EXPECT_EQ(hit->GetComponent<ff::UIImage>()->color.a, 0.f);

  ff::DrawList list;
  ff::BuildDrawList(*world_, list);
  size_t worldMeshes = 0;
  // The condition adds 0 or 1 for each item. The models of all other levels hang under the same
  // display, so they have to be left out of the draw list for the count to be one.
  for (const ff::DrawItem& it : list.items()) worldMeshes += it.kind == ff::DrawKind::Mesh && it.layer == ff::DrawLayer::World;
  EXPECT_EQ(worldMeshes, 1u) << "the player's ship, one mesh";
}

// ---- the first frame ----

TEST_F(GameSceneTest, TheFirstFrameShowsThePlayersShipWithOneBoostPerEngine) {
  SaveManager::Save(1, "FirstPlay");
  SaveManager::Save(9, "PlayerShip");
  Build();
  Frame();
  for (int lv = 1; lv <= static_cast<int>(parts_.shipRender->ChildCount()); ++lv)
    EXPECT_EQ(Model(lv)->activeSelf(), lv == 9) << lv;
  // Gives one count per engine anchor, so two engines with a boost each read {1, 1}. Children
  // already marked for destruction are passed over, since they can still hang on the anchor.
  auto boostsOn = [&](int lv) {
    std::vector<int> out;
    for (ff::GameObject* anchor : Model(lv)->Find("BoostPoint")->children()) {
      int n = 0;
      for (ff::GameObject* c : anchor->children())
        if (!c->destroyPending() && c->GetComponent<ff::ParticleEffect>()) ++n;
      out.push_back(n);
    }
    return out;
  };
  // The engine count comes from the model, so the test holds when the ship's look changes.
  const size_t engines = Model(9)->Find("BoostPoint")->ChildCount();
  EXPECT_EQ(boostsOn(9), std::vector<int>(engines, 1));
  // The boosts were attached during the first frame; a second one gives their particles time to
  // appear.
  Frame();
  ff::GameObject* boost = Model(9)->Find("BoostPoint")->GetChild(0)->GetChild(0);
  EXPECT_TRUE(boost->GetComponent<ff::ParticleEffect>()->IsPlaying());
  EXPECT_GT(boost->GetComponent<ff::ParticleEffect>()->AliveCount(), 0);

  // Showing the same ship again adds none; another ship takes them along.
  parts_.controller->ShowShip(Item(9)->shipData);
  EXPECT_EQ(boostsOn(9), std::vector<int>(engines, 1));
  parts_.controller->ChangePlayerShip(Item(2)->shipData);
  Frame();
  EXPECT_FALSE(Model(9)->activeSelf());
  EXPECT_TRUE(Model(2)->activeSelf());
  EXPECT_EQ(boostsOn(9), std::vector<int>(engines, 0));
  // Level 2 may have a different number of engines than level 9, so the expected list is sized
  // from its own anchors.
  EXPECT_EQ(boostsOn(2), std::vector<int>(Model(2)->Find("BoostPoint")->ChildCount(), 1));
}

TEST_F(GameSceneTest, TheReturnRewardOpensTheMergeScreensPopupFilledIn) {
  SaveManager::Save(1, "FirstPlay");
  // Twelve cells separated by commas: two of level 1, then ten empty ones.
  SaveManager::Save("1,1,0,0,0,0,0,0,0,0,0,0,", "MergeBag");
  SaveManager::Save(ff::Locale::FormatDateTime(kShippedStart - 10 * 3600), "QuitDate");
  Build();
  Frame();
  ff::Popup* popup = nullptr;
  for (ff::GameObject* c : ff::ViewSystem::current()->popupLayer()->children())
    if (auto* p = c->GetComponent<ff::Popup>(); p && p->popupName == "OfflineReward") popup = p;
  // The search covers only what hangs on the popup layer after the first frame, so a reward that
  // was not offered leaves the pointer null and ends the test here.
  ASSERT_TRUE(popup) << "the return reward was offered";
  auto* reward = popup->gameObject()->GetComponent<Script::UI::Popup::OfflineRewardPopup>();
  ASSERT_TRUE(reward);
  // Two level-1 items pay 25 each; ten hours away are capped at eight: 2880 payouts.
  EXPECT_EQ(reward->reward, 2880 * 50);
  ASSERT_TRUE(reward->moneyText);
  // Eight hours are 28800 seconds, so 2880 payouts mean one every ten seconds, and at 50 each the
  // sum is 144000. The label must show that sum in the game's own number format.
  EXPECT_EQ(reward->moneyText->text, GameManager::NumFormat(2880 * 50));
}

TEST_F(GameSceneTest, AMergeBurstsAtTheMergedCellEveryTime) {
  Build();
  Frame();
  ff::ParticleEffect* fx = parts_.mergeEffect;
  EXPECT_FALSE(fx->gameObject()->activeSelf()) << "nothing bursts before a merge";
  MergeController* mc = MergeController::Instance();
  mc->CreateMergeEffect(5);
  const ff::Vector3 cell = InventoryManager::Instance()->GetItemslotPos(5);
  EXPECT_NEAR(fx->gameObject()->transform.Position().x, cell.x, 0.5f);
  EXPECT_NEAR(fx->gameObject()->transform.Position().y, cell.y, 0.5f);
  // No frame has run since the call, so the whole burst has to be emitted inside
  // CreateMergeEffect.
  EXPECT_EQ(fx->AliveCount(), fx->burstCount);
  for (int i = 0; i < 6; ++i) Frame();
  // Taken after six frames, when some particles of the first burst may have died, so the second
  // burst is measured against what is left and not against the full count.
  const int before = fx->AliveCount();
  mc->CreateMergeEffect(2);  // a second merge a tenth of a second later bursts again
  EXPECT_GT(fx->AliveCount(), before);
  EXPECT_NEAR(fx->gameObject()->transform.Position().x, InventoryManager::Instance()->GetItemslotPos(2).x, 0.5f);
}

TEST_F(GameSceneTest, ASteadyMergeFrameAllocatesNothingWithEveryCellPayingAndTheTopShipTurning) {
  SaveManager::Save(1, "FirstPlay");
  SaveManager::Save(13, "TopLv");
  SaveManager::Save(14, "PlayerShip");
  // All twelve cells hold an item, each of a different level, so every cell has something to pay
  // for.
  SaveManager::Save("1,2,3,4,5,6,7,8,9,10,11,12,", "MergeBag");
  Build();
  gm_->interval = 0.96f;
  Frame();
  BagRef bag = InventoryManager::Instance()->tempbag;
  // Spreads the cells over the payout interval: cell 0 starts at 0, cell 6 at 0.48 and cell 11 at
  // 0.88 seconds. They then pay about five frames apart instead of all in the same frame.
  for (size_t i = 0; i < bag->itemList.size(); ++i)
    bag->itemList[i].generateCount = gm_->interval * static_cast<float>(i) / 12.f;
  // Declared outside both loops so that its storage is reused; a new list each frame would
  // allocate and spoil the count.
  ff::DrawList list;
  for (int i = 0; i < 60 * 25; ++i) {  // every pool and buffer at its size, a pool trim included
    Frame();
    ff::BuildDrawList(*world_, list);
  }
  const float yaw = parts_.shipRender->transform.EulerAngles().y;
  const int64_t money = GameManager::Money;
  // Read last, directly before the measured frames, so nothing done in setting up is counted.
  const long before = AllocationCount();
  // Five seconds at an interval of 0.96 give each cell time to pay about five times.
  for (int i = 0; i < 60 * 5; ++i) {
    Frame();
    ff::BuildDrawList(*world_, list);
  }
  EXPECT_EQ(AllocationCount() - before, 0);
  // This check and the next prove the measured frames did real work, as an idle scene would also
  // allocate nothing.
  EXPECT_GT(GameManager::Money, money) << "the cells paid meanwhile";
  EXPECT_NE(parts_.shipRender->transform.EulerAngles().y, yaw) << "the turntable turned";
}

TEST_F(GameSceneTest, IsRegisteredUnderTheNameTheLoadingScreenLoads) {
  // A copy is changed and installed in place of the original, so the name under test differs from
  // the shipped one and a name fixed in the code would be found out.
  auto renamed = std::make_shared<SceneContent>(*InstalledSceneContent());
  renamed->gameScene = "Hangar";
  InstallSceneContent(renamed);
  world_->BeginBatch();
  world_->CreateObject("SaveManager")->AddComponent<SaveManager>();
  world_->CreateObject("GameManager")->AddComponent<GameManager>();
  world_->EndBatch();
  // Comes after the content is installed, so the scene is registered under the new name, and
  // before LoadScene asks for it.
  RegisterGameScene(*world_);
  world_->LoadScene("Hangar");
  EXPECT_EQ(world_->activeScene(), "Hangar");
  EXPECT_TRUE(world_->FindObject("MergeUI"));
  EXPECT_TRUE(world_->FindObject("ShipRender"));
  EXPECT_TRUE(GameManager::Instance()) << "the game state lives on into the game scene";
}

}  // namespace
}  // namespace fftest
