#pragma once
// The trash beside the buy button: an item dropped on it is sold (the drop finds it by its tag
// "Trash"). It grows under a dragged item, so the player sees where a sale would land.
#include "core/content_slot.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::Merge {
struct GameContent;
}

namespace Script::Merge::UI {

class Trash : public ff::Component, public ff::IPointerEnterHandler, public ff::IPointerExitHandler {
 public:
  ff::Vector3 oriScale{1, 1, 1};  // the scale at creation
  float sizeAmp = 1.25f;          // authored: the scale factor while an item is dragged over it

  void ApplyContent(const GameContent& content);

  void Awake() override;
  // Back to its own size once no drag is in progress (a finger lifted over it sends no exit).
  void Update() override;
  void OnDisable() override;
  void OnPointerEnter(ff::PointerEventData& e) override;
  void OnPointerExit(ff::PointerEventData& e) override;

 private:
  ContentIntake<GameContent> content_;
};

}  // namespace Script::Merge::UI
