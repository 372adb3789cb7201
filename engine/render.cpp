#include "platform/draw.h"
#include "platform/scene.h"

namespace ff {

void BuildDrawList(World& /*world*/, DrawList& out) { out.clear(); }

}  // namespace ff
