#pragma once
// Generated ship art: one faceted mesh per level, built from the level's ShipLook, and the bag
// icon of the level, which is the same mesh painted once at start-up. Built from numbers alone
// (no random, no files): the same look and level give the same bytes on every run.
//
// Model space: the nose points along +z, y is up, the wings span x; the model is mirror
// symmetric about x = 0 and centred on the origin along z. What each look field adds:
//   hullSegments  one hull module each (longer hull; every module shows as a plate with a
//                 window, between trim bands)
//   wings         one pair per two wings: main wings, then canards, tail planes, upper blades
//   engines       1 a tail engine; 2 side pods; 3 side pods and a big tail engine; 4 and more:
//                 those and a pair of pods under the main wings
//   colourTier    the material: 0 bronze, 1 silver, 2 gold, 3 crystal, 4 and up glowing
// The level itself widens and deepens the hull and picks, from a table by level, the main wings'
// outline (straight, swept, delta, forward-swept with tip spikes, cranked) and the parts that
// tell a level from its neighbours: a dorsal fin or twin canted fins, strakes, wingtip fins,
// nose prongs, a row of blades down the deck and, on the last, a ring around the hull. The wings
// reach as far out whatever their outline, so size still grows with the level alone.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/catalogue/all_item.h"
#include "core/catalogue/item_data.h"
#include "platform/graphics.h"

namespace Script::Merge::ShipArt {

// Icons are square, this many pixels a side, RGBA with a transparent background.
constexpr int kIconSize = 256;

// The ship of a level. Flat-shaded: every triangle has its own three vertices with the face
// normal; vertex colours carry the material (hull, trim, a darker underside) and emission the
// parts that glow (engines, windows, canopy). Meant for a Lit material.
std::shared_ptr<ff::Mesh> BuildMesh(const ShipLook& look, int level);

// The glow that goes with a ship, drawn apart from its mesh (by the icon painter, and by the
// ship display as an effect object).
struct Aura {
  bool halo = false;                  // a soft glow around the whole ship (crystal and above)
  ff::Color color = ff::Color::Clear();  // halo colour, straight alpha
  float radius = 0;                   // model units from the origin, past the hull's reach
  float trail = 0;                    // length of the engine trails in model units; 0: none
  ff::Color trailColor = ff::Color::Clear();
  std::vector<ff::Vector3> exhausts;  // where the trails start: engine nozzles, model space
};
Aura AuraOf(const ShipLook& look, int level);

// How the icon sees the model: from above and in front, turned a little (top three-quarter).
ff::Quaternion IconRotation();

// The icon of a level: kIconSize x kIconSize RGBA8 pixels, top row first, straight alpha. With
// glow false, the ship alone without its halo and trails (a plain silhouette to tint, say).
std::vector<uint8_t> RenderIcon(const ShipLook& look, int level, bool glow = true);

// Bumped whenever a change of the art code (this file's painter, or the mesh picture it paints
// through) changes an icon's pixels: a cache made by other code is then never read.
constexpr uint32_t kIconArtVersion = 1;

// The painted icons kept in the data folder (through SaveManager) for the next start, keyed by
// the levels' looks, the palette in use and kIconArtVersion.
constexpr const char* kIconCacheFile = "ship_icons.cache";

enum class IconCache : uint8_t {
  off,         // paint every icon, touch no file
  dataFolder,  // take the icons from kIconCacheFile when it holds these very icons, else paint
               // them and write the file (a folder that cannot be written: painted, not kept)
};

// Paints every level's icon and registers it in the texture registry under the level's icon
// name (a second call replaces the pixels, keeping the ids). Items without a ship or an icon
// name are skipped with a log line. Returns how many icons were registered. The pixels are the
// same whether painted or read from the cache.
int RegisterIcons(const AllItem& items, IconCache cache = IconCache::off);

// The cache key of these items' icons with the palette in use now.
uint64_t IconCacheKey(const AllItem& items);

}  // namespace Script::Merge::ShipArt
