/*
 * Shows how a stage run ended and turns the player's choice into one way out. ShowRunResult stores
 * and records the reward, then Success or Fail fills in the outcome. Claim, RVClaim and Back go
 * through exits_, which calls End back through the callback bound in Awake. Without that binding
 * exits_ would pay 0 and end nothing.
 */
#include "rush/ship/rush_stage_popup.h"

#include <string>

#include "core/save_manager.h"
#include "rush/ship/result_popup.h"

namespace Rush {

using Script::UI::SetText;

namespace {

void Append(const ff::Ref<ff::UIText>& text, int32_t n) {
  if (ff::UIText* t = text.Get()) t->text += std::to_string(n);
}

void SetActive(const ff::Ref<ff::GameObject>& go, bool on) {
  if (ff::GameObject* g = go.Get()) g->SetActive(on);
}

// Falls back to 1 without a game manager. After stage 4 is cleared this gives 5, and Success
// appends 4.
int32_t StageLevel() {
  auto* gm = Script::GameManager::Instance();
  return gm ? gm->GameLV() : 1;
}

}  // namespace

void RushStagePopup::Awake() {
  // Takes the address of reward, so the amount ShowRunResult writes later is the one paid.
  exits_.Bind(this, &reward, [this] { End(); });
  exits_.Records(Script::keys::RunReward.name);
  result::OnClick(claimBtn, this, &RushStagePopup::Claim);
  result::OnClick(rvClaim, this, &RushStagePopup::RVClaim);
  result::OnClick(backButton, this, &RushStagePopup::Back);
  BindOperation("Claim", [this] { Claim(); });
  BindOperation("RVClaim", [this] { RVClaim(); });
  BindOperation("Back", [this] { Back(); });
}

void RushStagePopup::Success() {
  // Append adds to the title, so a second outcome would put another number after the first.
  if (outcomeShown_) return;
  outcomeShown_ = true;
  SetText(textUI.Get(), "Success");
  SetActive(failObj, false);
  SetActive(rewardObj, true);
  // A cleared stage has already raised the stage level: the one cleared is one below it.
  Append(title, StageLevel() - 1);
}

void RushStagePopup::Fail() {
  if (outcomeShown_) return;
  outcomeShown_ = true;
  SetText(textUI.Get(), "Failure");
  SetActive(rewardObj, false);
  SetActive(failObj, true);
  Append(title, StageLevel());
}

void RushStagePopup::ShowRunResult(int32_t, int64_t amount, bool isClear) {
  reward = amount;
  // Kept until a way out is taken: a kill from here offers it again at the next start.
  if (amount > 0 && !exits_.Closed())
    Script::SaveManager::Save(std::to_string(amount), Script::keys::RunReward.name);
  SetText(moneyText.Get(), Script::GameManager::NumFormat(amount));
  if (isClear)
    Success();
  else
    Fail();
}

void RushStagePopup::Claim() { exits_.Claim(); }
void RushStagePopup::RVClaim() { exits_.AskVideo(rvClaim); }
void RushStagePopup::CalimRVFail() { exits_.VideoFailed(); }
// Leave also sets the saved record to 0, so a declined reward is not kept.
void RushStagePopup::Back() { exits_.Leave(); }

void RushStagePopup::End() {
  result::Disable({&claimBtn, &rvClaim, &backButton});
  if (auto* gm = Script::GameManager::Instance()) gm->isRushStage = false;
  result::EndRun(this);
}

}  // namespace Rush
