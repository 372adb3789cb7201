#pragma once
// The editor values of the rush screen, read from rush_hud.json in the content folder, one
// object per component:
//   RushUI     bgSpeed (background scroll), keySpeed (the desktop keys), effectSeconds and
//              effectRise (the floating numbers' clip)
//   RushBg     tiles, tileWidth, topTileY, outY (the background's tiles and markers)
//   StageOver  title (the stage popup's authored title; the stage number is appended)
// Validated like the rest of the content: a wrong type, a missing or unknown field, or a value
// out of range refuses the file with one line naming it and the field. The reasons for the
// values are in content/README.md.
#include <memory>
#include <string>

#include "core/content_section.h"
#include "core/content_slot.h"
#include "rush/course/rush_bg.h"

namespace Rush {

#define FF_RUSH_HUD_FIELDS(X)                                                                          \
  X(float, bgSpeed, 15, Script::NumberIn(0, 1000), "the background's scroll, units per second")          \
  X(float, keySpeed, 90, Script::NumberIn(1, 1000), "units per second of the ship under the arrow keys") \
  X(float, effectSeconds, 0.8f, Script::NumberIn(0.1, 5), "the floating numbers' clip")                  \
  X(float, effectRise, 30, Script::NumberIn(0, 1000), "px a floating number rises over its clip")

struct RushHudSettings {
  FF_CONTENT_SECTION(FF_RUSH_HUD_FIELDS)
};

// A popup's title: non-empty, and at most maxLength bytes to fit its title line.
struct TitleRule {
  size_t maxLength;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, std::string* out) const {
    if (!r.StringValue(v, at, true, out)) return false;
    if (out->size() > maxLength)
      return r.Fail(at, std::to_string(out->size()) + " bytes; at most " + std::to_string(maxLength) +
                            " fit the popup's title line");
    return true;
  }
};

// StageOver: the member keeps the popup's name for it, the file calls it title.
#define FF_RUSH_POPUP_FIELDS(X) \
  X(std::string, stageTitle, "title", "Stage ", Rush::TitleRule{24}, "the stage popup's title; the number follows")

struct RushPopupSettings {
  FF_CONTENT_KEYED_SECTION(FF_RUSH_POPUP_FIELDS)
};

struct RushHudContent {
  RushHudSettings hud;
  RushBgSettings background;
  RushPopupSettings popups;
};

// Reads and validates dir/rush_hud.json. On failure *error holds the one line to show.
bool LoadRushHudContent(const std::string& dir, RushHudContent* out, std::string* error);
bool CheckRushHudContent(const std::string& dir, std::string* error);

// The values in force, which the rush screen's authoring takes; null until installed (the
// defaults above are used then).
inline void InstallRushHudContent(std::shared_ptr<const RushHudContent> content) {
  Script::ContentSlot<RushHudContent>::Install(std::move(content));
}
inline const RushHudContent* InstalledRushHudContent() { return Script::ContentSlot<RushHudContent>::Get(); }
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallRushHudContent();

}  // namespace Rush
