#include "rush/ship/rush_ui.h"

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "platform/view.h"

namespace Rush {

void RushUI::Awake() {
  if (auto* ui = Script::UIManager::Instance()) ui->RegisteUI(Script::UIType::rush, gameObject()->GetComponent<ff::View>());
}

void RushUI::OnEnable() {
  if (auto* gm = Script::GameManager::Instance()) gm->playMode = Script::UIType::rush;
}

}  // namespace Rush
