#pragma once
// The merge HUD, as far as the economy talks to it. Texts, buttons, the label pool and the rush
// buttons come with the HUD.
#include <cstdint>

#include "core/order.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Script::Merge::UI {

class MergeUI : public ff::Component {
 public:
  int ExecutionOrder() const override { return Script::order::Hud; }

  virtual void UpdateUI() {}
  virtual void UpdateNormalCellUI() {}
  // A rising "+amount" label at a world position.
  virtual void CreateGetMoneyEffect(ff::Vector3 /*position*/, int32_t /*money*/) {}
  // The HUD's part of a sale: the label at the trash, then the bag is saved.
  virtual void RecoverItem(int32_t money);

  ff::Vector3 trashPosition{};
};

}  // namespace Script::Merge::UI
