/*
 * Holds the player's choices for volume, palette and text size, and carries each one out as it is
 * set. Load reads them from the save and sets the volumes, but leaves painting and text scaling to
 * GameController::Start, when the HUD exists. The setters update the field, save it and apply it
 * at once. Battery saver and fullscreen are passed straight to ff::App and have no field here.
 */
#include "core/game_settings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/art/ship_art.h"
#include "core/game_content.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/save_keys.h"
#include "core/ship_display.h"
#include "core/save_manager.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace Script {

int32_t GameSettings::music_ = 100;
int32_t GameSettings::sound_ = 100;
bool GameSettings::colourBlind_ = false;
bool GameSettings::largerText_ = false;

namespace {

// A saved choice inside its range as it is; else its default, with a line naming the key.
int32_t Saved(const keys::Key& k) {
  // The default is used but not saved, so a bad value is reported again at the next Load.
  const int32_t v = SaveManager::GetInt(k);
  if (v >= k.lo && v <= k.hi) return v;
  ff::Log::Info(std::string(k.name) + ": saved value " + std::to_string(v) + " is outside " + std::to_string(k.lo) +
                ".." + std::to_string(k.hi) + "; using " + std::to_string(k.intDefault));
  return k.intDefault;
}

int32_t Step(int32_t percent) {
  const int32_t s = GameSettings::kVolumeStep;
  // Adding half a step before the division rounds to the nearest step: if the step were 10, 44
  // would give 40 and 47 would give 50. The outer clamp matters for a step that does not divide
  // 100, where rounding up could pass it.
  return std::clamp((std::clamp(percent, 0, 100) + s / 2) / s * s, 0, 100);
}

void ApplyVolumes(int32_t music, int32_t sound) {
  ff::Audio::SetMusicVolume(static_cast<float>(music) / 100.f);
  ff::Audio::SetSoundVolume(static_cast<float>(sound) / 100.f);
}

// The size a text was made with, kept beside it the first time it is made larger.
class TextBase : public ff::Component {
 public:
  // Scaling starts from these values, so repeated changes do not build up.
  float size = 0;
  float min = 0;
};

}  // namespace

void GameSettings::Load() {
  music_ = Step(Saved(keys::MusicVolume));
  sound_ = Step(Saved(keys::SoundVolume));
  colourBlind_ = Saved(keys::ColourBlind) == 1;
  largerText_ = Saved(keys::LargerText) == 1;
  ApplyVolumes(music_, sound_);
}

void GameSettings::SetMusicPercent(int32_t percent) {
  music_ = Step(percent);
  ApplyVolumes(music_, sound_);
  SaveManager::Save(music_, keys::MusicVolume.name);
}

void GameSettings::SetSoundPercent(int32_t percent) {
  sound_ = Step(percent);
  ApplyVolumes(music_, sound_);
  SaveManager::Save(sound_, keys::SoundVolume.name);
}

void GameSettings::SetColourBlind(bool on) {
  colourBlind_ = on;
  SaveManager::Save(on ? 1 : 0, keys::ColourBlind.name);
  Repaint();
}

void GameSettings::SetLargerText(bool on) {
  largerText_ = on;
  SaveManager::Save(on ? 1 : 0, keys::LargerText.name);
  // With no current world the choice is just saved, and GameController::Start applies it later.
  if (ff::World* w = ff::World::Current()) ApplyTextScale(*w);
}

void GameSettings::Repaint() {
  if (const auto* content = Merge::InstalledContent(); content && content->allItem)
    Merge::ShipArt::RegisterIcons(*content->allItem, Merge::ShipArt::IconCache::dataFolder);
  const GameManager* gm = GameManager::Instance();
  const GameController* ctrl = gm ? gm->gameCtrl.Get() : nullptr;
  // A controller was reached through gm, so gm is not null here.
  if (ctrl) ShipDisplay::Repaint(ctrl->shipRender.Get(), gm->allCellType.get());
}

bool GameSettings::BatterySaver() { return ff::App::BatterySaver(); }
void GameSettings::SetBatterySaver(bool on) { ff::App::SetBatterySaver(on); }
bool GameSettings::Fullscreen() { return ff::App::Fullscreen(); }
void GameSettings::SetFullscreen(bool on) { ff::App::SetFullscreen(on); }

void GameSettings::ApplyTextScale(ff::GameObject* root) {
  if (!root) return;
  std::vector<ff::UIText*> texts;
  root->GetComponentsInChildren<ff::UIText>(texts, true);
  const float scale = TextScale();
  for (ff::UIText* t : texts) {
    auto* base = t->gameObject()->GetComponent<TextBase>();
    if (!base) {
      if (scale == 1.f) continue;  // never made larger: as made
      base = t->gameObject()->AddComponent<TextBase>();
      base->size = t->fontSize;
      base->min = t->minFontSize;
    }
    // A text made at 20 becomes 30 at scale 1.5 and returns to exactly 20 at scale 1.
    t->fontSize = base->size * scale;
    t->minFontSize = base->min * scale;
  }
}

void GameSettings::ApplyTextScale(ff::World& world) {
  // A copy: adding a component creates no root, but a text's owner may make one.
  const std::vector<ff::GameObject*> roots = world.roots();
  for (ff::GameObject* r : roots) ApplyTextScale(r);
}

void GameSettings::ResetForTests() {
  // Resets the fields without writing their keys to the save.
  music_ = sound_ = 100;
  colourBlind_ = largerText_ = false;
  ApplyVolumes(music_, sound_);
  ff::App::SetBatterySaver(false);
  ff::App::SetFullscreen(false);
}

}  // namespace Script
