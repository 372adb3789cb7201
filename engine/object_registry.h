#pragma once
// Engine-internal access to the object registry (engine/object.cpp).
#include "platform/object.h"

namespace ff {

// Retires id at once, before the object's memory is freed, so Refs to it read empty.
// Releasing an id twice (or one already retired) does nothing.
void ReleaseObjectId(ObjectId id);

}  // namespace ff
