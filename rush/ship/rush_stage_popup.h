#pragma once
// The result popup of a stage run ("StageOver"): the fields its opener fills in and the two calls
// it makes. The texts of success and failure, the claims and the way back come with the rush
// popups.
#include <cstdint>

#include "platform/scene.h"
#include "platform/ui.h"

namespace Rush {

class RushStagePopup : public ff::Component {
 public:
  ff::Ref<ff::UIText> moneyText;  // the reward, in the money format
  int64_t reward = 0;             // the money to pay

  virtual void Success() {}  // the stage was cleared
  virtual void Fail() {}     // it was not
};

}  // namespace Rush
