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

// An empty row object carrying a BlockRow.
ff::Template MakeRowTemplate();
// A cell: box (body and strength number), energy look (hidden), barrier holder with its pieces
// (hidden; trigger colliders tagged "Barrier"), the trigger tagged "Block" on a direct child,
// the crash burst. The strength text shows cell.strength, the energy text cell.energy.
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
