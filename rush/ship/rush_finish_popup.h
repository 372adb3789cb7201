#pragma once
// The result popup of an endless run ("RushFinish"): the fields its opener fills in. Its claims,
// the video doubling and the end of the run come with the rush popups.
#include <cstdint>

#include "platform/scene.h"
#include "platform/ui.h"

namespace Rush {

class RushFinishPopup : public ff::Component {
 public:
  int32_t passRow = 0;              // rows passed in the run
  ff::Ref<ff::UIImage> nrIcon;      // new-record mark
  ff::Ref<ff::UIText> newScoreText;  // rows passed in the run
  ff::Ref<ff::UIText> moneyText;    // the reward, in the money format
  int64_t reward = 0;               // the money to pay
};

}  // namespace Rush
