#include "game/fade_ui.h"

#include "platform/view.h"

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "platform/log.h"
#include "rush/course/rush_manager.h"

namespace Script {

void FadeUI::Awake() {
  BindOperation("StartGame", [this] { StartGame(); });
  // A fade asked for while the last one still lifts off the screen shows again without being
  // enabled again: it takes the pending message then too, or the run it was asked for never
  // starts and the game stays in the fade for good.
  if (ff::ViewSystem* views = ff::ViewSystem::current()) {
    const ff::Ref<FadeUI> self(this);
    views->AddListener("Fade", [self](std::string_view) {
      FadeUI* fade = self.Get();
      const GameManager* gm = GameManager::Instance();
      if (fade && gm && fade->IsActiveAndEnabled()) fade->msg = gm->gameMsg;
    });
  }
}

void FadeUI::OnEnable() {
  const GameManager* gm = GameManager::Instance();
  msg = gm ? gm->gameMsg : std::string();
}

void FadeUI::StartGame() {
  ff::Log::Info("msg " + msg);
  const UIManager* ui = UIManager::Instance();
  if (!ui || ui->currentType != UIType::start) return;
  if (msg == "StartRush") StartRush();
  if (msg == "StartMerge") StartMerge();
}

void FadeUI::StartRush() {
  GameManager* gm = GameManager::Instance();
  if (gm && gm->rushGame) {
    rushGame = ff::Ref<ff::GameObject>(ff::Instantiate(gm->rushGame));
    if (auto* rush = ::Rush::RushManager::Instance()) rush->RegisterRushGame(rushGame.Get());
  } else {
    ff::Log::Info("StartRush: no rush game to clone; the rush view shows without a run");
  }
  const std::string message = msg;  // the broadcast may show this fade again
  if (gm) gm->SendGameMessage(message);
  msg.clear();
}

void FadeUI::StartMerge() {
  const std::string message = msg;
  if (GameManager* gm = GameManager::Instance()) gm->SendGameMessage(message);
  msg.clear();
}

}  // namespace Script
