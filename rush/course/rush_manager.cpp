#include "rush/course/rush_manager.h"

#include "core/game_manager.h"
#include "core/save_manager.h"
#include "core/ui_manager.h"
#include "platform/view.h"

namespace Rush {

int32_t RushManager::TopRowPass() {
  topRowPass = Script::SaveManager::GetInt("TopRow", 0);
  return topRowPass;
}

void RushManager::SetTopRowPass(int32_t v) {
  topRowPass = v;
  Script::SaveManager::Save(v, "TopRow");
}

void RushManager::GameOver() {
  if (TopRowPass() < rowPass) SetTopRowPass(rowPass);
  auto* gm = Script::GameManager::Instance();
  if (gm) gm->SaveResources();
  auto* ui = Script::UIManager::Instance();
  if (ff::View* view = ui ? ui->rushView.Get() : nullptr) view->Hide();
  if (gm) {
    gm->gameMsg = "StartMerge";
    gm->CheckGameMsg("EndRush");
  }
  if (ui) ui->currentType = Script::UIType::start;
  if (ff::GameObject* game = rushGame.Get()) ff::Destroy(game);
  rushGame.Reset();
}

}  // namespace Rush
