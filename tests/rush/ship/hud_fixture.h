#pragma once
// The rush screen on a fresh installation (tests/rush/rush_fixture.h): the game state, the view
// manager, the popup manager, the rush mode's part of the game scene built by its recipe (the
// rush manager, the real rush HUD under a canvas, the result popups when asked), a lane camera,
// and pointer and key input fed frame by frame as the host does. A run is a "RushGame" object
// registered with the rush manager, holding a ship (the player controller) and, when asked,
// the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "core/game_manager.h"
#include "core/popup_manager.h"
#include "core/ui_manager.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/course/rush_bg.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/authoring.h"
#include "rush/ship/hud_content.h"
#include "rush/ship/player_controller.h"
#include "rush/ship/rush_finish_popup.h"
#include "rush/ship/rush_scene.h"
#include "rush/ship/rush_stage_popup.h"
#include "rush/ship/rush_ui.h"
#include "tests/ads/held_videos.h"
#include "tests/rush/rush_fixture.h"
#include "tests/support/input_frames.h"

namespace fftest {

// Remembers what the sound manager was asked to do.
class RecordingAudio : public ff::AudioBackend {
 public:
  void Play(std::string_view name, bool loop) override { calls.push_back((loop ? "loop " : "play ") + std::string(name)); }
  void StopAll() override { calls.push_back("stop"); }
  void SetMuted(bool) override {}
  std::vector<std::string> calls;
};

class HudTest : public RushWorldTest {
 protected:
  static constexpr float kDt = 1.f / 60.f;
  // The lane's camera: 50 screen px a world unit, centred on (0, 0), so a point's world place
  // is easy to work out: x = (px - 540) / 50, y = (960 - py) / 50.
  static constexpr float kPxPerUnit = 50;

  void SetUp() override {
    RushWorldTest::SetUp();
    ff::Input::Reset();
    ff::Audio::SetBackend(&audio_);
  }
  void TearDown() override {
    ff::Audio::SetBackend(nullptr);
    ff::Input::Reset();
    RushWorldTest::TearDown();
  }

  // The game scene's managers and the rush mode's part of it in one build, as the game scene
  // does; the result popups only when asked for.
  void BuildHud(bool popups = false) {
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    gm_->ApplyContent(*content_);
    ui_ = world_->CreateObject("UIManager")->AddComponent<UIManager>();
    popupManager_ = world_->CreateObject("PopupManager")->AddComponent<PopupManager>();
    canvas_ = ff::Canvas::Create("Canvas")->gameObject();
    const Rush::RushSceneOptions options{.manager = true, .hud = true, .popups = popups, .runTemplate = false};
    const Rush::RushSceneParts rush = Rush::BuildRushScene(*world_, canvas_, options);
    rush_ = rush.manager;
    parts_ = rush.hud;
    hud_ = parts_.hud;
    world_->EndBatch();
    views_ = ff::ViewSystem::Instance();
    Rush::FinishRushScene(*views_, options);
    ff::GameObject* cam = world_->CreateObject("LaneCamera");
    cam->tag = "MainCamera";
    cam->transform.SetPosition({0, 0, -100});
    camera_ = cam->AddComponent<ff::Camera>();
    camera_->orthographicSize = 1920.f / kPxPerUnit / 2;
    Frame();
  }

  // The rush mode as the mode switch leaves it: the rush in force and its view shown.
  void ShowRush(bool stage = false) {
    gm_->isRushStage = stage;
    ui_->currentType = UIType::rush;
    parts_.view->Show(true);
  }

  // One run's clone with a ship in it, registered with the rush manager. The ship registers
  // with the HUD at its first frame; StartControl tells the HUD at once.
  ff::GameObject* StartRun() {
    game_ = world_->CreateObject("RushGame");
    rush_->RegisterRushGame(game_);
    ship_ = world_->CreateObject("PlayerShip", game_);
    shipCtrl_ = ship_->AddComponent<Rush::PlayerController>();
    return game_;
  }
  void StartControl() { hud_->RegisterPlayer(ship_); }

  // Every move the HUD sends, summed and counted.
  void RecordMoves() {
    receiver_ = hud_->AddMouseAction([this](ff::Vector3 v) {
      moved_ = moved_ + v;
      ++moves_;
    });
  }

  // ---- frames, the pointer and the keys ----
  void Frame(float dt = kDt) { ff::test::InputFrame(*world_, dt); }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  void Down(ff::Vector2 p) { ff::test::PointerDownFrame(*world_, p, kDt); }
  void Move(ff::Vector2 p) { ff::test::PointerMoveFrame(*world_, p, kDt); }
  void Up(ff::Vector2 p) { ff::test::PointerUpFrame(*world_, p, kDt); }
  void KeyDown(const char* key) { ff::test::KeyDownFrame(*world_, key, kDt); }
  void KeyUp(const char* key) { ff::test::KeyUpFrame(*world_, key, kDt); }

  // ---- what the screen shows ----
  ff::GameObject* Find(std::string_view name) const { return world_->FindObject(name); }
  static ff::Vector2 Centre(ff::GameObject* go) { return ff::test::ScreenCentre(go); }
  // The floating numbers flying now (active, not on their way out).
  std::vector<ff::GameObject*> Flying() const {
    std::vector<ff::GameObject*> out;
    for (ff::GameObject* c : hud_->gameObject()->children())
      if (c->GetComponent<Rush::TextEffect>() && c->activeSelf() && !c->destroyPending()) out.push_back(c);
    return out;
  }
  // Every floating number that exists (idle or flying, not on its way out).
  int Numbers() const {
    int n = 0;
    for (ff::GameObject* c : hud_->gameObject()->children())
      n += c->GetComponent<Rush::TextEffect>() && !c->destroyPending();
    return n;
  }
  static std::string TextOf(ff::GameObject* effect) {
    auto* t = effect ? effect->GetComponentInChildren<ff::UIText>(true) : nullptr;
    return t ? t->text : "?";
  }
  // Runs every flying number's clip to its end.
  void EndNumbers() { Frames(static_cast<int>(Rush::authoring::HudContent().hud.effectSeconds / kDt) + 3); }

  RecordingAudio audio_;
  GameManager* gm_ = nullptr;
  UIManager* ui_ = nullptr;
  PopupManager* popupManager_ = nullptr;
  Rush::RushManager* rush_ = nullptr;
  ff::GameObject* canvas_ = nullptr;
  Rush::authoring::RushHudParts parts_;
  Rush::RushUI* hud_ = nullptr;
  ff::ViewSystem* views_ = nullptr;
  ff::Camera* camera_ = nullptr;
  ff::GameObject* game_ = nullptr;
  ff::GameObject* ship_ = nullptr;
  Rush::PlayerController* shipCtrl_ = nullptr;
  int receiver_ = 0;
  ff::Vector3 moved_{};
  int moves_ = 0;
};

}  // namespace fftest
