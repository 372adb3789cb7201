#include "rush/ship/rush_finish_popup.h"

#include "core/save_keys.h"
#include "core/save_manager.h"
#include "rush/ship/result_popup.h"

namespace Rush {

using Script::UI::SetText;

void RushFinishPopup::Awake() {
  exits_.Bind(this, &reward, [this] { End(); });
  exits_.Records(Script::keys::RunReward.name);
  result::OnClick(calimBtn, this, &RushFinishPopup::Claim);
  result::OnClick(rvBtn, this, &RushFinishPopup::ClaimRV);
  BindOperation("Claim", [this] { Claim(); });
  BindOperation("ClaimRV", [this] { ClaimRV(); });
  BindOperation("RushEnd", [this] { RushEnd(); });
  // The best run is stored only at the game over, so this is the best before this run.
  auto* rush = RushManager::Instance();
  topPassRow = rush ? rush->TopRowPass() : 0;
  SetText(oldScoreText.Get(), {}, topPassRow);
}

void RushFinishPopup::ShowRunResult(int32_t rows, int64_t amount, bool) {
  passRow = rows;
  SetText(newScoreText.Get(), std::to_string(rows));
  reward = amount;
  // Kept until a way out is taken: a kill from here offers it again at the next start.
  if (amount > 0 && !exits_.Closed())
    Script::SaveManager::Save(std::to_string(amount), Script::keys::RunReward.name);
  SetText(moneyText.Get(), Script::GameManager::NumFormat(amount));
  if (ff::UIImage* mark = nrIcon.Get()) mark->gameObject()->SetActive(rows > topPassRow);
}

void RushFinishPopup::Claim() { exits_.Claim(); }
void RushFinishPopup::ClaimRV() { exits_.AskVideo(rvBtn); }
void RushFinishPopup::CalimRVFail() { exits_.VideoFailed(); }
void RushFinishPopup::RushEnd() { exits_.Leave(); }

void RushFinishPopup::End() {
  result::Disable({&calimBtn, &rvBtn});
  result::EndRun(this);
}

}  // namespace Rush
