#pragma once
// The course as scene objects: the row and cell templates and the lane's layout (spawner with
// its spawn points, controller with its side stones), built from the rush content. The lane is
// seen from above: boxes are light-to-dark squares with their strength on them, energy cells
// cyan discs with their number, barriers striped bars hanging below a box's side, stones
// turning along both edges. The rush game's template builds this inside its own recipe.
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/scene.h"
#include "rush/course/rush_content.h"

namespace Rush {

class BlockSpawner;
class RushController;

// One material per strength colour, rising strength, shared by every cell of a course.
std::vector<ff::MaterialPtr> MakeStrengthMaterials(const CellSettings& cell);
// Step i of n in the colour-blind-safe palette: from pale yellow through green and teal to deep
// violet, each step darker than the one before, so the steps stay apart by lightness and along
// the blue-yellow axis that the common colour blindness (red-green) keeps.
ff::Color SafeStrengthColour(size_t i, size_t n);
// n materials of that palette, rising strength.
std::vector<ff::MaterialPtr> MakeSafeStrengthMaterials(size_t n);

// An empty row object carrying a BlockRow.
ff::Template MakeRowTemplate();
// A cell: box (body and strength number), energy look (hidden), barrier holder with its pieces
// (hidden; trigger colliders tagged "Barrier"), the trigger tagged "Block" on a direct child,
// the crash burst. The strength text shows cell.strength, the energy text cell.energy.
// The cell carries as many materials of the colour-blind-safe palette too.
ff::Template MakeCellTemplate(const CellSettings& cell, std::vector<ff::MaterialPtr> mats);

struct CourseParts {
  ff::GameObject* map = nullptr;  // parent of the spawner, the controller and the queued rows
  BlockSpawner* spawner = nullptr;
  RushController* controller = nullptr;
};

// Builds the course under parent (one batch: the spawner wakes with its fields set, registers
// with the rush manager and builds the opening rows). Needs a live RushManager.
CourseParts BuildCourse(ff::GameObject* parent, const RushContent& content);

}  // namespace Rush
