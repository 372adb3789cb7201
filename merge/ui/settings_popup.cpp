/*
 * Shows the settings and changes them one press at a time. Each control reads its value from
 * GameSettings, writes the new one back and ends in Refresh, which reads everything again, so the
 * popup keeps no copy that could go stale. Close acts once, whether it comes from the button or
 * the bound operation.
 */
#include "merge/ui/settings_popup.h"

#include <string>

#include "core/game_settings.h"
#include "core/ui/feedback.h"
#include "core/ui/kit.h"

namespace Script::UI::Popup {

namespace {
const ff::Color kOff = ff::Color::Rgb(0x3a4560);
}  // namespace

void SettingsPopup::Awake() {
  const ff::Ref<SettingsPopup> self(this);
  auto bind = [&self](ff::Button* b, auto action) {
    // The listener outlives this call, so it copies self and action instead of borrowing them.
    if (b) b->AddListener([self, action] {
        if (auto* p = self.Get()) action(*p);
      });
  };
  bind(musicDown.Get(), [](SettingsPopup& p) { p.MusicStep(-1); });
  bind(musicUp.Get(), [](SettingsPopup& p) { p.MusicStep(1); });
  bind(soundDown.Get(), [](SettingsPopup& p) { p.SoundStep(-1); });
  bind(soundUp.Get(), [](SettingsPopup& p) { p.SoundStep(1); });
  for (int i = 0; i < kSwitches; ++i) {
    const auto which = static_cast<Switch>(i);
    bind(switches[i].Get(), [which](SettingsPopup& p) { p.Toggle(which); });
  }
  bind(closeBtn.Get(), [](SettingsPopup& p) { p.Close(); });
  BindOperation("Close", [this] { Close(); });
  Refresh();
}

// steps is signed and counts in kVolumeStep: with a step of 10, -1 takes 70 to 60. No range is
// checked here; Refresh shows the value GameSettings then holds.
void SettingsPopup::MusicStep(int32_t steps) {
  GameSettings::SetMusicPercent(GameSettings::MusicPercent() + steps * GameSettings::kVolumeStep);
  Refresh();
}

void SettingsPopup::SoundStep(int32_t steps) {
  GameSettings::SetSoundPercent(GameSettings::SoundPercent() + steps * GameSettings::kVolumeStep);
  // Heard at the new level, so the player hears what was chosen.
  PlaySound("click");
  Refresh();
}

// A new switch needs a case here and in Toggle and a higher kSwitches, since the loops cast the
// index straight to Switch.
bool SettingsPopup::Value(Switch which) {
  switch (which) {
    case Switch::BatterySaver: return GameSettings::BatterySaver();
    case Switch::Fullscreen: return GameSettings::Fullscreen();
    case Switch::ColourBlind: return GameSettings::ColourBlind();
    case Switch::LargerText: return GameSettings::LargerText();
  }
  return false;
}

void SettingsPopup::Toggle(Switch which) {
  const bool on = !Value(which);
  switch (which) {
    case Switch::BatterySaver: GameSettings::SetBatterySaver(on); break;
    case Switch::Fullscreen: GameSettings::SetFullscreen(on); break;
    case Switch::ColourBlind: GameSettings::SetColourBlind(on); break;
    case Switch::LargerText: GameSettings::SetLargerText(on); break;
  }
  Refresh();
}

void SettingsPopup::Refresh() {
  if (auto* t = musicText.Get()) t->text = std::to_string(GameSettings::MusicPercent()) + "%";
  if (auto* t = soundText.Get()) t->text = std::to_string(GameSettings::SoundPercent()) + "%";
  for (int i = 0; i < kSwitches; ++i) {
    const bool on = Value(static_cast<Switch>(i));
    if (auto* t = switchTexts[i].Get()) t->text = on ? "On" : "Off";
    // The colour goes on the image of the button's own object; without one, the text alone tells
    // the state.
    if (auto* b = switches[i].Get())
      if (auto* img = b->gameObject()->GetComponent<ff::UIImage>()) img->color = on ? kit::kBuy : kOff;
  }
}

void SettingsPopup::Close() {
  if (closed_) return;
  closed_ = true;
  ClosePopupOf(this);
}

}  // namespace Script::UI::Popup
