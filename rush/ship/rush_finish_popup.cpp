#include "rush/ship/rush_finish_popup.h"

#include "core/save_manager.h"
#include "rush/ship/result_popup.h"

namespace Rush {

using Script::Merge::UI::SetText;

void RushFinishPopup::Awake() {
  result::OnClick(calimBtn, this, &RushFinishPopup::Claim);
  result::OnClick(rvBtn, this, &RushFinishPopup::ClaimRV);
  BindOperation("Claim", [this] { Claim(); });
  BindOperation("ClaimRV", [this] { ClaimRV(); });
  BindOperation("RushEnd", [this] { RushEnd(); });
  // The best run is stored only at the game over, so this is the best before this run.
  auto* rush = RushManager::Instance();
  topPassRow = rush ? rush->TopRowPass() : Script::SaveManager::GetInt(Script::keys::TopRow);
  SetText(oldScoreText.Get(), {}, topPassRow);
}

void RushFinishPopup::ShowRunResult(int32_t rows, int64_t amount, bool) {
  passRow = rows;
  SetText(newScoreText.Get(), std::to_string(rows));
  reward = amount;
  SetText(moneyText.Get(), Script::GameManager::NumFormat(amount));
  if (ff::UIImage* mark = nrIcon.Get()) mark->gameObject()->SetActive(rows > topPassRow);
}

void RushFinishPopup::Claim() { Pay(reward); }

void RushFinishPopup::ClaimRV() {
  if (closed_ || rvPending_) return;
  rvPending_ = true;
  result::Disable({&rvBtn});
  const ff::Ref<RushFinishPopup> self(this);
  result::AskForVideo(
      [self] {
        if (auto* p = self.Get()) p->ClaimRVReward();
      },
      [self] {
        if (auto* p = self.Get()) p->CalimRVFail();
      });
}

// The plain reward, exactly: nothing was doubled, so nothing has to be undone.
void RushFinishPopup::CalimRVFail() {
  rvPending_ = false;
  Pay(reward);
}

void RushFinishPopup::ClaimRVReward() {
  rvPending_ = false;
  Pay(reward * 2);
}

void RushFinishPopup::Pay(int64_t amount) {
  if (closed_) return;
  closed_ = true;
  result::PayAndSave(amount);
  End();
}

void RushFinishPopup::RushEnd() {
  if (closed_) return;
  closed_ = true;
  End();
}

void RushFinishPopup::End() {
  result::Disable({&calimBtn, &rvBtn});
  result::EndRun(this);
}

}  // namespace Rush
