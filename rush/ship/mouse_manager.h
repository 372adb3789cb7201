#pragma once
// A component of the ship's family with no fields and no behaviour; nothing uses it.
#include "platform/scene.h"

namespace Rush {

class MouseManager : public ff::Component {};

}  // namespace Rush
