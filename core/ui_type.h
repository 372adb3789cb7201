#pragma once
// The modes the view manager switches between, apart from it so that the scene's content can
// name them without the view manager.

namespace Script {

// start: no mode in force (a fade is running).
enum class UIType { start = 0, merge = 1, rush = 2 };

}  // namespace Script
