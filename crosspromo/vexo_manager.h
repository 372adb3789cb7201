#pragma once
// Asks the host for the device's advertising id once per start (its first frame); every ad
// request reads the id afresh, so one that arrives later goes with the next request.
#include <string>

#include "platform/scene.h"

namespace VexoAds {

class VexoManager : public ff::Component {
 public:
  void Start() override;

  // Asks for the id again; nothing in the game calls it.
  static void InitVexoSdk();
  // The id the provider named in the settings holds, "" without one (the desktop).
  static std::string GetGaid();

 private:
  ff::Routine FirstFrame();
  static void RequestGaid();
};

}  // namespace VexoAds
