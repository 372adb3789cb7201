// fleetforge: the game on a desktop window, or headless for scripted play.
#include <filesystem>
#include <system_error>

#include "host/demo_scene.h"
#include "host/main.h"
#include "merge/content.h"
#include "platform/app.h"
#include "platform/log.h"
#include "rush/course/rush_content.h"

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
    if (Script::Merge::LoadAndInstallContent() && Rush::LoadAndInstallRushContent()) return true;
    error = "the content in " + ff::App::ContentDir() + " is not usable (see the line above)";
    return false;
  };
  setup.checkContent = [] {
    std::string error;
    bool ok = Script::Merge::CheckContent(ff::App::ContentDir(), &error) &&
              Rush::CheckRushContent(ff::App::ContentDir(), &error);
    if (!ok) ff::Log::Error(error);
    return ok;
  };
  // Until the game's own scenes exist, the host's demo scene is what runs.
  setup.registerScenes = [](ff::World& world) { ff::host::RegisterDemoScene(world); };
  setup.firstScene = ff::host::kDemoScene;
  return ff::host::Main(argc, argv, setup);
}
