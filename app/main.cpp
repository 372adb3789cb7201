// fleetforge: the game on a desktop window, or headless for scripted play.
#include <filesystem>
#include <system_error>

#include "ads/ad_content.h"
#include "game/game_scene.h"
#include "game/loading_scene.h"
#include "core/scene_content.h"
#include "crosspromo/settings.h"
#include "host/demo_scene.h"
#include "host/main.h"
#include "core/game_content.h"
#include "core/art/ship_art.h"
#include "platform/app.h"
#include "platform/log.h"
#include "props/props_content.h"
#include "rush/course/rush_content.h"
#include "rush/ship/hud_content.h"
#include "sim/simulate.h"

namespace {

// content/ beside the binary when installed, else the source tree's (a build folder run).
std::string DefaultContentDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = exe.parent_path() / "content";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
  }
  return FF_DEFAULT_CONTENT_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  ff::App::SetContentDir(DefaultContentDir());  // --content overrides it
  ff::host::GameSetup setup;
  setup.loadContent = [](std::string& error) {
    if (!Script::Merge::LoadAndInstallContent() || !Script::LoadAndInstallSceneContent() ||
        !Rush::LoadAndInstallRushContent() || !Rush::LoadAndInstallRushHudContent() ||
        !VexoAds::LoadAndInstallSettings() || !Monetize::LoadAndInstallAdContent() ||
        !Props::LoadAndInstallPropsContent()) {
      error = "the content in " + ff::App::ContentDir() + " is not usable (see the line above)";
      return false;
    }
    // Every level's bag icon, painted once into the session's world, or read back from the data
    // folder's cache of the last start.
    if (const auto* content = Script::Merge::InstalledContent(); content && content->allItem)
      Script::Merge::ShipArt::RegisterIcons(*content->allItem, Script::Merge::ShipArt::IconCache::dataFolder);
    return true;
  };
  setup.checkContent = [] {
    const std::string& dir = ff::App::ContentDir();
    // Every file is checked, so one run names every broken field.
    using Check = bool (*)(const std::string&, std::string*);
    constexpr Check kChecks[] = {Script::Merge::CheckContent, Script::CheckSceneContent, Rush::CheckRushContent,
                                 Rush::CheckRushHudContent,   VexoAds::CheckSettings,    Monetize::CheckAdContent,
                                 Props::CheckPropsContent};
    bool ok = true;
    for (Check check : kChecks) {
      std::string error;
      if (!check(dir, &error)) {
        ff::Log::Error(error);
        ok = false;
      }
    }
    return ok;
  };
  // The loading screen hands over to the game scene; the host's demo stays for its own tests
  // (--scene Demo).
  setup.registerScenes = [](ff::World& world) {
    Script::RegisterLoadingScene(world);
    Script::RegisterGameScene(world);
    ff::host::RegisterDemoScene(world);
  };
  setup.testAdsDefault = [] {
    const auto* ads = Monetize::InstalledAdContent();
    return ads ? ads->testAds : std::string();
  };
  setup.firstScene = Script::kLoadingScene;
  setup.simulate = Sim::Main;
  return ff::host::Main(argc, argv, setup);
}
