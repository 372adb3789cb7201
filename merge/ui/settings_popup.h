#pragma once
// The settings ("Settings"), opened by the gear on the merge HUD's top bar: the music and sound
// levels in steps of 10 %, and four switches (battery saver, fullscreen, the colour-blind-safe
// palette, larger text). Each press takes effect and is kept at once (GameSettings); the popup
// only shows the values and forwards the presses.
#include <cstdint>

#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::UI::Popup {

class SettingsPopup : public ff::Component {
 public:
  enum class Switch : uint8_t { BatterySaver, Fullscreen, ColourBlind, LargerText };
  static constexpr int kSwitches = 4;

  ff::Ref<ff::Button> musicDown, musicUp, soundDown, soundUp;
  ff::Ref<ff::UIText> musicText, soundText;  // "70%"
  ff::Ref<ff::Button> switches[kSwitches];    // in the order of Switch
  ff::Ref<ff::UIText> switchTexts[kSwitches];  // "On" / "Off"
  ff::Ref<ff::Button> closeBtn;

  // Binds the controls and shows the values.
  void Awake() override;

  void MusicStep(int32_t steps);
  void SoundStep(int32_t steps);
  void Toggle(Switch which);
  void Close();
  // The texts and the switches' colours, from the settings in force.
  void Refresh();

  static bool Value(Switch which);

 private:
  bool closed_ = false;
};

}  // namespace Script::UI::Popup
