#pragma once
// The play-testing bots. A bot looks at the screen the way a player does (what the bag holds,
// what the buttons say, where the boxes are) and answers with a finger: taps, drags and a held
// finger steering the ship. It never calls a rule of the game; what it does goes through the
// input feed of the headless host, so it is exactly what a recording holds and a replay feeds.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/view.h"

namespace Sim {

// How a bot plays. Three are named (idle, casual, expert); a designer can read off each field
// what the bot does.
struct BotProfile {
  std::string name;
  float thinkSeconds = 0.5f;     // between two decisions in the merge mode
  bool steer = false;            // steers in a rush at all
  float reactSeconds = 0;        // a new row is acted on this late
  float aimNoise = 0;            // lane units of error in where it aims
  float misjudge = 0;            // chance of aiming at a neighbour of the weakest box
  bool sell = true;              // sells the lowest item when the bag is full with no pair
  bool shop = true;              // buys in the shop when a row beats the buy button
  bool videos = false;           // watches every video it is offered
  float runEveryMinutes = 5;     // a rush at least this often while playing
  float sessionMinutes = 0;      // 0: plays without a break
  float awayMinutes = 0;         // between sessions
  std::string ads;               // the test ads it plays with ("" = the content's default)
  bool endless = false;          // flies endless runs instead of stages
};

// The named bots; false for a name that is none of them.
bool FindProfile(std::string_view name, BotProfile* out);
std::vector<std::string> ProfileNames();

// One finger event for the next frame.
struct Touch {
  enum Kind : uint8_t { None, Down, Move, Up } kind = None;
  ff::Vector2 at{};
};

// A rush as the bot saw it.
struct RunRecord {
  double startHours = 0;   // simulated time since the start, hours
  bool stage = false;      // a stage run, else endless
  int32_t stageLevel = 0;  // the stage played
  int32_t shipLevel = 0;   // the ship flown
  int32_t force = 0, shield = 0;
  int32_t rows = 0;
  bool won = false;
  int64_t reward = 0;      // money paid by its popup
  double seconds = 0;      // from the start button to the result popup
};

class Bot {
 public:
  Bot(BotProfile profile, uint64_t seed);

  // A new session: the scene objects it knew are gone. adsOn: test ads may cover the screen.
  void BeginSession(bool adsOn, double simSeconds);
  // Wants to leave: no new run or purchase; true once it may quit (the merge screen, nothing
  // open, no finger down).
  bool WindDown(ff::World& world);
  // The finger for this frame, given the world after the last one. simSeconds: simulated time.
  Touch Frame(ff::World& world, double simSeconds, float dt);

  // Runs finished since the last call (their reward known).
  std::vector<RunRecord> TakeRuns();
  const BotProfile& profile() const { return profile_; }
  // Frames the finger was held in a rush, and frames of a rush.
  uint64_t steerFrames() const { return steerFrames_; }
  // Why the bot last waited longer than a minute with nothing it could do ("" when never).
  const std::string& stuckReason() const { return stuck_; }

 private:
  enum class Mode { Merge, Rush, Wait };
  Touch MergeFrame(ff::World& world, double t);
  Touch RushFrame(ff::World& world, double t, float dt);
  Touch PopupFrame(ff::World& world, double t, bool* handled);
  Touch Tap(ff::Vector2 at, int settleFrames);
  Touch Drag(ff::Vector2 from, ff::Vector2 to, int settleFrames, int holdFrames = 0);
  Touch NextPlanned();
  bool ShopFrame(ff::World& world, Touch* out);
  void FinishRun(double t);

  BotProfile profile_;
  std::mt19937_64 rng_;
  // A planned gesture: one touch per frame, then a wait.
  std::vector<Touch> plan_;
  size_t planAt_ = 0;
  int waitFrames_ = 0;
  double nextThink_ = 0;
  bool windingDown_ = false;
  // The run in flight.
  bool inRun_ = false;
  bool runResultSeen_ = false;
  int64_t moneyAtResult_ = 0;
  RunRecord run_{};
  double runStart_ = 0;
  double lastRunEnd_ = -1e9;
  int32_t topAtLastStage_ = -1;
  std::vector<RunRecord> done_;
  // The rush finger.
  bool fingerDown_ = false;
  ff::Vector2 finger_{};
  ff::GameObject* aimedRow_ = nullptr;
  double rowSeenAt_ = 0;
  float aimX_ = 0;
  bool aimSet_ = false;
  // The shop visit.
  int32_t shopTarget_ = 0;
  int shopTries_ = 0;
  double shopVisitAt_ = 0;
  double shopAfter_ = 0;
  uint64_t steerFrames_ = 0;
  bool adsOn_ = false;
  ff::Ref<ff::Popup> videoPopup_;
  int videoPresses_ = 0;
  ff::Ref<ff::GameObject> overlay_;
  uint32_t overlayLook_ = 0;
  double idleSince_ = 0;
  std::string stuck_;
};

}  // namespace Sim
