#pragma once
// The player's settings: the music and sound levels, the colour-blind-safe palette and the larger
// text are the game's, kept through SaveManager; the battery saver and fullscreen are the
// device's switches (ff::App), which the host applies and keeps. Each setter takes effect at once
// and is saved at once. Class-level, as the game state is: one player per program.
#include <cstdint>

namespace ff {
class GameObject;
class World;
}  // namespace ff

namespace Script {

class GameSettings {
 public:
  // The levels in percent, in steps of kVolumeStep from 0 to 100.
  static constexpr int32_t kVolumeStep = 10;
  // How much larger "larger text" is: one step of the type scale.
  static constexpr float kLargerText = 1.2f;

  // Reads the saved choices and applies them (the levels reach the sound manager). Missing or
  // out-of-range values read as their defaults: full levels, the authored palette, plain text.
  static void Load();

  static int32_t MusicPercent() { return music_; }
  static int32_t SoundPercent() { return sound_; }
  // Clamped to 0..100 and rounded to a step.
  static void SetMusicPercent(int32_t percent);
  static void SetSoundPercent(int32_t percent);

  static bool ColourBlind() { return colourBlind_; }
  // Recolours what is on screen: the boxes at their next strength write, the ships at once.
  static void SetColourBlind(bool on);

  static bool LargerText() { return largerText_; }
  // Resizes every text of the current world now; popups opened later follow (TextScale).
  static void SetLargerText(bool on);
  static float TextScale() { return largerText_ ? kLargerText : 1.f; }

  static bool BatterySaver();
  static void SetBatterySaver(bool on);
  static bool Fullscreen();
  static void SetFullscreen(bool on);

  // Gives every text under root the size the setting asks for, from the size it was made with.
  static void ApplyTextScale(ff::GameObject* root);
  static void ApplyTextScale(ff::World& world);

  // Paints again what took its colours once: the bag icons and the ship display's models. The
  // rush ship and the boxes take theirs as they are made and written.
  static void Repaint();

  static void ResetForTests();

 private:
  static int32_t music_;
  static int32_t sound_;
  static bool colourBlind_;
  static bool largerText_;
};

}  // namespace Script
