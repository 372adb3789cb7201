#pragma once
// The run's background: tiles of the lane's floor and two markers between which they scroll.
// It does nothing itself: when the rush game is cloned it hands its tiles (the top one first)
// and the markers to the rush HUD, which scrolls them down and puts each tile that passes the
// lower marker back on top, 200 units above the highest. The tiles die with the rush game.
#include <cstdint>
#include <vector>

#include "core/content_section.h"
#include "core/order.h"
#include "platform/scene.h"

namespace Rush {

class RushBg : public ff::Component {
 public:
  std::vector<ff::Ref<ff::GameObject>> backGround;  // the tiles, top tile first; at least one
  ff::Ref<ff::GameObject> topPos;                    // where a recycled tile is put
  ff::Ref<ff::GameObject> outPos;                    // below its y a tile counts as gone

  int ExecutionOrder() const override { return Script::order::RushBg; }
  // The hand-over to the view manager's rush HUD (SetBg, then the markers).
  void Awake() override;
};

// The editor values of the background, from rush_hud.json (content/README.md says why).
#define FF_RUSH_BG_FIELDS(X)                                                                        \
  X(int32_t, tiles, 3, Script::IntIn(1, 16), "tiles stacked 200 units apart")                        \
  X(float, tileWidth, 124, Script::NumberIn(1, 10000), "world units across; the lane shows about 124") \
  X(float, topTileY, 270, Script::NumberIn(-10000, 10000), "centre of the top tile at a run's start")  \
  X(float, outY, -150, Script::NumberIn(-10000, 10000), "a tile whose centre is below this is gone")

struct RushBgSettings {
  FF_CONTENT_SECTION(FF_RUSH_BG_FIELDS)
};

// Builds "RushBg" under parent: "Tile0".."TileN-1" (Tile0 on top, each 200 units tall and the
// next 200 below), "topPos" (at the top tile) and "outPos" (at outY), and the component, as one
// batch so it hands everything over with its fields set. Meant for the rush game's recipe. The
// tiles' picture ("rush_floor") is generated on first use: the dark floor of the lane with its
// column lines and edge marks, seamless from one tile to the next.
RushBg* BuildRushBg(ff::GameObject* parent, const RushBgSettings& settings = {});

// The sorting order of the tiles: under the stones, boxes and texts of the lane.
inline constexpr int kBgSortingOrder = -10;

}  // namespace Rush
