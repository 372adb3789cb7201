#pragma once
// The merge screen on a fresh installation: the economy's managers (tests/merge/economy_fixture.h)
// with the real HUD the merge mode's recipe builds and wires to them, a view system and pointer
// input fed frame by frame as the host does.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/analytics_sdk.h"
#include "core/game_controller.h"
#include "merge/ui/authoring.h"
#include "core/ui/feedback.h"
#include "merge/ui/item_container.h"
#include "merge/ui/item_slot.h"
#include "merge/ui/merge_popups.h"
#include "merge/ui/merge_ui.h"
#include "merge/ui/ship_render_ui.h"
#include "merge/ui/shop_popup.h"
#include "merge/ui/trash.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/view.h"
#include "tests/ads/held_videos.h"
#include "tests/merge/economy_fixture.h"
#include "tests/support/input_frames.h"

namespace fftest {

namespace UIx = Script::Merge::UI;
namespace Popups = Script::UI::Popup;

class ScreenTest : public EconomyTest {
 protected:
  static constexpr float kDt = 1.f / 60.f;

  void SetUp() override {
    EconomyTest::SetUp();
    ff::Input::Reset();
    withHud_ = false;
  }
  void TearDown() override {
    ff::Input::Reset();
    EconomyTest::TearDown();
  }

  // The managers and the HUD in one build, by the merge mode's recipe as the game scene runs
  // it (the burst and the popups left out). The content is installed so the screen's components
  // take their editor values from it.
  void BuildScreen() {
    InstallContent(content_);
    world_->BeginBatch();
    BuildManagers();
    canvas_ = ff::Canvas::Create("Canvas")->gameObject();
    merge_->BuildHud(canvas_);
    parts_ = merge_->parts().hud;
    if (withSceneController_) {
      ctrl_ = world_->CreateObject("GameController")->AddComponent<GameController>();
      ctrl_->UseBag(inv_);
    } else {
      world_->CreateObject("Generator")->AddComponent<BagGenerator>();
    }
    world_->EndBatch();
    hudUi_ = parts_.hud;
    views_ = ff::ViewSystem::Instance();
    Frame();  // first frame: starts, the first layout
  }

  // ---- frames and the pointer ----
  void Frame(float dt = kDt) { ff::test::InputFrame(*world_, dt); }
  void Seconds(float s) {
    for (float t = 0; t < s; t += kDt) Frame();
  }
  void Down(ff::Vector2 p) { ff::test::PointerDownFrame(*world_, p, kDt); }
  void Move(ff::Vector2 p) { ff::test::PointerMoveFrame(*world_, p, kDt); }
  void Up(ff::Vector2 p) { ff::test::PointerUpFrame(*world_, p, kDt); }
  void Tap(ff::Vector2 p) {
    Down(p);
    Up(p);
  }
  void Tap(ff::GameObject* go) { Tap(Centre(go)); }
  // Press, move over steps frames, release.
  void Drag(ff::Vector2 from, ff::Vector2 to, int steps = 8) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    Up(to);
  }
  // Press and move onto `to` without letting go.
  void Hold(ff::Vector2 from, ff::Vector2 to, int steps = 8) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  }

  static ff::Vector2 Centre(ff::GameObject* go) { return ff::test::ScreenCentre(go); }
  ff::GameObject* Find(std::string_view name) const { return world_->FindObject(name); }
  UIx::ItemSlot* Slot(size_t i) const { return parts_.bagGrid->slots.at(i).Get(); }
  ff::Vector2 SlotCentre(size_t i) const { return Centre(Slot(i)->gameObject()); }
  void ShowBag(std::vector<int> levels) {
    SetBag(std::move(levels));
    inv_->RefreshBag();
  }
  bool Played(std::string_view sound) const {
    for (const auto& s : ff::Audio::History())
      if (s == sound) return true;
    return false;
  }
  int PlayedCount(std::string_view sound) const {
    int n = 0;
    for (const auto& s : ff::Audio::History()) n += s == sound;
    return n;
  }

  // The analytics events sent so far, as (name, value).
  std::vector<std::pair<std::string, std::string>> Events() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(Tracking::EventsFilePath());
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["sdk"] == "analytics") out.emplace_back(j["name"].get<std::string>(), j["value"].get<std::string>());
    }
    return out;
  }
  std::vector<std::string> EventValues(std::string_view name) const {
    std::vector<std::string> out;
    for (auto& [n, v] : Events())
      if (n == name) out.push_back(v);
    return out;
  }

  // The toast on screen now, "" when none.
  std::string Toast() const {
    if (!views_) return {};
    auto t = views_->CurrentToast();
    return t.visible ? std::string(t.text) : std::string();
  }

  // The merge scene controller, for what the screen does through it (the player's ship changes):
  // handed the bag as the game scene does, it runs the bag's money in place of the generator.
  bool withSceneController_ = false;
  GameController* ctrl_ = nullptr;

  ff::GameObject* canvas_ = nullptr;
  UIx::authoring::MergeHudParts parts_;
  UIx::MergeUI* hudUi_ = nullptr;
  ff::ViewSystem* views_ = nullptr;
  HeldVideos videos_;
};

}  // namespace fftest
