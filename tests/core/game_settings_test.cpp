// The player's settings (core/game_settings.h): each choice takes effect at once (the levels in
// the sound manager, the switches in the device's, the text sizes, the ships' palette), is saved,
// and reads back at the next start; a saved value the game never writes reads as the default.
#include "core/game_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/art/ship_art.h"
#include "core/popup_manager.h"
#include "core/save_keys.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/core/scene_ground_fixture.h"

namespace fftest {
namespace {

namespace keys = Script::keys;
using Script::GameSettings;

// Stands in for the device's sound output and keeps the last pair of levels it was sent, so a test
// can compare what reached the backend with what the settings report. Both levels start at -1,
// which no percentage from 0 to 100 can produce, so a level that was never sent can't pass for
// silence.
struct Levels : ff::AudioBackend {
  float music = -1, sound = -1;
  void Play(std::string_view, bool) override {}
  void StopAll() override {}
  void SetMuted(bool) override {}
  void SetVolumes(float m, float s) override {
    music = m;
    sound = s;
  }
};

class GameSettingsTest : public SceneGroundTest {
 protected:
  void SetUp() override {
    SceneGroundTest::SetUp();
    ff::Audio::SetBackend(&backend_);
  }
  void TearDown() override {
    // The audio system is given a bare pointer to a member of this fixture, so it has to let go of
    // it before the fixture is destroyed.
    ff::Audio::SetBackend(nullptr);
    SceneGroundTest::TearDown();
  }
  Levels backend_;
};

TEST_F(GameSettingsTest, LevelsGoInStepsOfTenReachTheBackendAndAreSaved) {
  // A level is rounded to the nearest ten with halves going up, so 64 is kept as 60 and 65 as 70.
  // Anything outside 0 to 100 is held at the nearer end: -10 becomes 0 and 130 becomes 100.
  struct Case {
    int asked, kept;
  } cases[] = {{70, 70}, {0, 0}, {100, 100}, {64, 60}, {65, 70}, {-10, 0}, {130, 100}};
  for (const Case& c : cases) {
    GameSettings::SetMusicPercent(c.asked);
    EXPECT_EQ(GameSettings::MusicPercent(), c.kept) << c.asked;
    // The backend works in fractions of one and gets the rounded level, not the one asked for: 64
    // is kept as 60 and arrives as 0.6.
    EXPECT_FLOAT_EQ(backend_.music, c.kept / 100.f) << c.asked;
    EXPECT_EQ(SaveManager::GetInt(keys::MusicVolume), c.kept) << c.asked;
    GameSettings::SetSoundPercent(c.asked);
    EXPECT_EQ(GameSettings::SoundPercent(), c.kept) << c.asked;
    EXPECT_FLOAT_EQ(backend_.sound, c.kept / 100.f) << c.asked;
    EXPECT_EQ(SaveManager::GetInt(keys::SoundVolume), c.kept) << c.asked;
  }
  // The loop gave both levels the same number each time, so it could not notice one being written
  // to the other. Two different values can.
  GameSettings::SetMusicPercent(20);
  GameSettings::SetSoundPercent(90);
  EXPECT_FLOAT_EQ(ff::Audio::MusicVolume(), 0.2f) << "music and sound apart";
  EXPECT_FLOAT_EQ(ff::Audio::SoundVolume(), 0.9f);
}

TEST_F(GameSettingsTest, TheNextStartReadsTheChoicesBackAndAppliesThem) {
  // All four choices differ from their defaults, so a choice that was not saved shows up after the
  // restart.
  GameSettings::SetMusicPercent(30);
  GameSettings::SetSoundPercent(80);
  GameSettings::SetColourBlind(true);
  GameSettings::SetLargerText(true);
  Restart();
  // The backend is set again before Load, so that it is in place to receive the levels Load
  // applies.
  ff::Audio::SetBackend(&backend_);
  // The store already holds 30 here, yet the level is still 100: saved choices count only once
  // Load has run, and the 30 below can come from nowhere else.
  EXPECT_EQ(GameSettings::MusicPercent(), 100) << "a new program starts from the defaults";
  GameSettings::Load();
  EXPECT_EQ(GameSettings::MusicPercent(), 30);
  EXPECT_EQ(GameSettings::SoundPercent(), 80);
  EXPECT_FLOAT_EQ(backend_.music, 0.3f);
  EXPECT_FLOAT_EQ(backend_.sound, 0.8f);
  EXPECT_TRUE(GameSettings::ColourBlind());
  EXPECT_TRUE(GameSettings::LargerText());
}

TEST_F(GameSettingsTest, ASavedValueTheGameNeverWritesReadsAsTheDefault) {
  // Each case saves one odd value under one key and lists all four settings expected after
  // loading. An out-of-range level falls back to 100 instead of being held at the nearer end, so
  // -1 gives 100, not 0. A level within range is only rounded, 47 to 50. A switch is on for 1,
  // while 2 and -3 read as off.
  struct Case {
    const keys::Key* key;
    int saved;
    int music, sound;
    bool colourBlind, larger;
  } cases[] = {
      {&keys::MusicVolume, 101, 100, 100, false, false}, {&keys::MusicVolume, -1, 100, 100, false, false},
      {&keys::SoundVolume, 500, 100, 100, false, false}, {&keys::SoundVolume, 40, 100, 40, false, false},
      {&keys::MusicVolume, 47, 50, 100, false, false},   {&keys::ColourBlind, 2, 100, 100, false, false},
      {&keys::ColourBlind, 1, 100, 100, true, false},    {&keys::LargerText, -3, 100, 100, false, false},
      {&keys::LargerText, 1, 100, 100, false, true},
  };
  for (const Case& c : cases) {
    // Every key goes back to its own default first, so the value saved by the case before can't
    // affect this one.
    for (const keys::Key* k : {&keys::MusicVolume, &keys::SoundVolume, &keys::ColourBlind, &keys::LargerText})
      SaveManager::Save(k->intDefault, k->name);
    SaveManager::Save(c.saved, c.key->name);
    // There is no restart between cases, so Load must also overwrite what the last one left in
    // memory: colour blind is on after its case with 1 and has to be off again in the next.
    GameSettings::Load();
    const std::string what = std::string(c.key->name) + " saved as " + std::to_string(c.saved);
    EXPECT_EQ(GameSettings::MusicPercent(), c.music) << what;
    EXPECT_EQ(GameSettings::SoundPercent(), c.sound) << what;
    EXPECT_EQ(GameSettings::ColourBlind(), c.colourBlind) << what;
    EXPECT_EQ(GameSettings::LargerText(), c.larger) << what;
  }
}

TEST_F(GameSettingsTest, TheDeviceSwitchesAreTheHostsToApplyAndKeep) {
  GameSettings::SetBatterySaver(true);
  EXPECT_TRUE(ff::App::BatterySaver());
  GameSettings::SetFullscreen(true);
  EXPECT_TRUE(ff::App::Fullscreen());
  // The setting goes through to the application layer, and the game's own store must stay without
  // an entry for it, so that the choice is not kept in two places.
  EXPECT_FALSE(SaveManager::HasKey(keys::BatterySaver.name)) << "the host writes its own keys";
  GameSettings::SetBatterySaver(false);
  GameSettings::SetFullscreen(false);
  EXPECT_FALSE(GameSettings::BatterySaver());
  EXPECT_FALSE(GameSettings::Fullscreen());
}

TEST_F(GameSettingsTest, LargerTextMakesEveryTextOneStepLargerAndBackAgain) {
  ff::GameObject* root = world_->CreateObject("hud");
  auto* text = world_->CreateObject("label", root)->AddComponent<ff::UIText>();
  text->fontSize = 50;
  text->minFontSize = 40;
  // This text sits on an inactive object, so a search that visits only active objects would leave
  // it at its old size.
  ff::GameObject* hidden = world_->CreateObject("hidden", root);
  hidden->SetActive(false);
  auto* off = hidden->AddComponent<ff::UIText>();
  off->fontSize = 42;

  GameSettings::SetLargerText(true);
  EXPECT_FLOAT_EQ(text->fontSize, 50 * GameSettings::kLargerText);
  EXPECT_FLOAT_EQ(text->minFontSize, 40 * GameSettings::kLargerText);
  EXPECT_FLOAT_EQ(off->fontSize, 42 * GameSettings::kLargerText) << "texts not shown yet too";
  EXPECT_EQ(SaveManager::GetInt(keys::LargerText), 1);
  // A second pass over texts that are already scaled must leave 50 * kLargerText, not 50 *
  // kLargerText * kLargerText. Anything that applies the scale may therefore run more than once on
  // the same world.
  GameSettings::ApplyTextScale(*world_);
  EXPECT_FLOAT_EQ(text->fontSize, 50 * GameSettings::kLargerText) << "applied again, not compounded";
  GameSettings::SetLargerText(false);
  EXPECT_FLOAT_EQ(text->fontSize, 50);
  EXPECT_FLOAT_EQ(text->minFontSize, 40);
  EXPECT_EQ(SaveManager::GetInt(keys::LargerText), 0);
}

TEST_F(GameSettingsTest, APopupOpenedWithLargerTextOnOpensLarger) {
  BuildGameState();
  world_->BeginBatch();
  PopupManager* popups = BuildPopupManager(*world_);
  world_->EndBatch();
  ff::ViewSystem::Instance()->RegisterPopup("Settings", ff::Template("Settings", [](ff::GameObject& root) {
                                              root.world().CreateObject("title", &root)->AddComponent<ff::UIText>()->fontSize =
                                                  60;
                                            }));
  // Looks at the last popup in the list, since earlier copies stay open. With none open it gives
  // 0, which fails the comparison instead of reading from an empty list.
  auto titleSize = [&] {
    auto list = Popups("Settings");
    return list.empty() ? 0.f : list.back()->gameObject()->GetComponentInChildren<ff::UIText>(true)->fontSize;
  };
  popups->OpenSettingsPopup();
  EXPECT_FLOAT_EQ(titleSize(), 60);
  // The second copy does not exist yet when the switch is turned on, and its template still writes
  // 60, so the scale has to be applied as the popup opens.
  GameSettings::SetLargerText(true);
  popups->OpenSettingsPopup();
  EXPECT_FLOAT_EQ(titleSize(), 60 * GameSettings::kLargerText);
}

// The ships' tiers take the colour-blind-safe palette: every tier's hull looks other than in the
// authored palette, and the tiers stay apart from each other in lightness.
TEST_F(GameSettingsTest, TheColourBlindPaletteRepaintsTheShipsTiers) {
  // Averages the luminance of the mesh's vertex colours, using the Rec. 709 weights for red, green
  // and blue, which add up to 1. Each vertex counts the same whatever the size of its triangles,
  // and a mesh without colours gives 0 instead of dividing by zero.
  auto meanLightness = [](const ff::Mesh& m) {
    double sum = 0;
    for (const ff::Color& c : m.colors) sum += 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    return m.colors.empty() ? 0.0 : sum / static_cast<double>(m.colors.size());
  };
  std::vector<double> safe;
  for (int tier = 0; tier <= 4; ++tier) {
    Script::Merge::ShipLook look;
    look.colourTier = tier;
    // The palette is not an argument of BuildMesh but a global setting, so it has to be switched
    // before each build.
    GameSettings::SetColourBlind(false);
    const auto plain = Script::Merge::ShipArt::BuildMesh(look, 3);
    GameSettings::SetColourBlind(true);
    const auto other = Script::Merge::ShipArt::BuildMesh(look, 3);
    ASSERT_EQ(plain->colors.size(), other->colors.size()) << tier << ": the same ship, other colours";
    EXPECT_NE(plain->colors, other->colors) << "tier " << tier;
    safe.push_back(meanLightness(*other));
  }
  EXPECT_EQ(SaveManager::GetInt(keys::ColourBlind), 1);
  // Compares each pair of the five tiers once, ten pairs in all, because two tiers that are not
  // neighbours could still share a lightness.
  for (size_t i = 0; i < safe.size(); ++i)
    for (size_t j = i + 1; j < safe.size(); ++j)
      EXPECT_GT(std::abs(safe[i] - safe[j]), 0.03) << "tiers " << i << " and " << j << " look alike in lightness: " << safe[i] << ", " << safe[j];
}

}  // namespace
}  // namespace fftest
