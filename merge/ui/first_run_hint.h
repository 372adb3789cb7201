#pragma once
// The first-run hint: a hand that shows a new player the two moves of the game. It drags from one
// item of the first pair in the bag onto the other until the first merge, then points at the buy
// button until the first purchase. A press anywhere else, or its "Skip", ends it. It shows once
// per installation (the stage is saved; a player who merged before it existed never sees it) and
// waits while a popup is up, outside the merge mode and while the finger is down.
#include <cstdint>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::Merge::UI {

class ItemContainer;

class FirstRunHint : public ff::Component {
 public:
  enum class Stage : int32_t { Merge = 0, Buy = 1, Done = 2 };
  // Seconds of one drag of the hand from the first item of the pair to the second, and its rest.
  static constexpr float kDragSeconds = 1.1f;
  static constexpr float kRestSeconds = 0.5f;
  // Pixels between the words and the controls they sit beside.
  static constexpr float kBubbleGap = 10;

  ff::Ref<ff::GameObject> hand;       // the pointing hand; its fingertip at the top centre
  ff::Ref<ff::GameObject> bubble;     // the words and the skip button
  ff::Ref<ff::UIText> words;
  ff::Ref<ff::Button> skipButton;
  ff::Ref<ItemContainer> bag;         // the merge bag's slots
  ff::Ref<ff::GameObject> buyButton;

  void Awake() override;
  void Start() override;
  void Update() override;

  // The game's own moves move the hint on (the merge controller calls these); saved.
  static void Merged();
  static void Bought();
  static Stage CurrentStage();
  // Ends the hint for good.
  static void Skip();

  // Whether the hand shows this frame, and the slots of the pair it drags between (-1: none).
  bool Showing() const { return showing_; }
  int PairFrom() const { return from_; }
  int PairTo() const { return to_; }

 private:
  static void SaveStage(Stage s);
  // The first two cells of the live bag holding equal levels that merge; false when none.
  bool FindPair(int* a, int* b) const;
  // Whether a press at that screen point is on what the hand points at.
  bool OnTarget(ff::Vector2 at) const;
  void Show(bool on);
  bool showing_ = false;
  int from_ = -1;
  int to_ = -1;
  float clock_ = 0;
};

}  // namespace Script::Merge::UI
