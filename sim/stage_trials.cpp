/*
 * Flies each stage several times with three bots and prints how they did as a Markdown table.
 * StageShips takes a ship level for each stage from an earlier simulation's runs, PlayStageTable
 * plays the tries, and WriteStageTable turns the results into text. Each try wipes and rewrites
 * the one save folder before it starts a session of its own, so the tries have to run one after
 * another, and two tables can't share a folder at the same time.
 */
#include "sim/stage_trials.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

#include "core/game_manager.h"
#include "core/save_keys.h"
#include "host/headless/headless_host.h"
#include "platform/prefs.h"

namespace Sim {

namespace fs = std::filesystem;

namespace {

// A save that has played before and holds one ship of this level, flown, at this stage: what a
// player has in hand when the stage comes up, with nothing else to do first.
bool WriteTrialSave(const std::string& dir, int32_t stage, int32_t shipLevel, std::string* error) {
  namespace keys = Script::keys;
  // Whatever dir held is deleted, so nothing of the last try carries over. Errors land in ec
  // instead of being thrown; Open below is the check that reports.
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  ff::PrefStore store;
  if (!store.Open(dir)) {
    *error = "cannot make a save in " + dir;
    return false;
  }
  store.SetInt(keys::FirstPlay.name, 1);
  store.SetInt(keys::GameLv.name, stage);
  store.SetInt(keys::PlayerShip.name, shipLevel);
  // TopLv is stored one lower than the ship's level, so level 5 is written as 4; max keeps level 0
  // from going negative.
  store.SetInt(keys::TopLv.name, std::max(0, shipLevel - 1));
  // Twelve numbers, each followed by a comma: the ship first, then eleven zeros.
  std::string bag = std::to_string(shipLevel) + ",";
  for (int i = 1; i < 12; ++i) bag += "0,";
  store.SetString(keys::MergeBag.name, bag);
  const bool saved = store.Save();
  store.Close();
  if (!saved) *error = "cannot write the save in " + dir;
  return saved;
}

// One run of the bot on that save, from the start button to the run's popup.
bool PlayOneRun(const SimConfig& base, const ff::host::GameSetup& setup, const BotProfile& profile, int32_t stage,
                int32_t shipLevel, uint64_t seed, Trial* out, std::string* error) {
  if (!WriteTrialSave(base.dataDir, stage, shipLevel, error)) return false;
  ff::host::Options o = base.base;
  o.headless = true;
  o.script.reset();
  o.dataDir = base.dataDir;
  if (!base.contentDir.empty()) o.contentDir = base.contentDir;
  o.seed = seed;
  o.ads = profile.ads.empty() ? std::string("off") : profile.ads;
  ff::host::Session session;
  if (!session.Start(o, setup, *error)) return false;
  ff::host::HeadlessHost host(session, Quiet());
  Bot bot(profile, seed);
  bot.BeginSession(session.adsMode() != "off", 0);
  Speed speed;
  const double frameTime = o.frameTime;
  // Long enough for the longest stage at the slowest lane; a run still going is written down as
  // it stands.
  const double limit = 30 * 60;
  std::vector<RunRecord> runs;
  // Time comes from the frame number instead of a running sum, so rounding doesn't pile up over a
  // long run. The first run that TakeRuns hands over ends the loop.
  for (int64_t frame = 0; runs.empty() && !session.QuitRequested(); ++frame) {
    const double t = static_cast<double>(frame) * frameTime;
    if (t >= limit) break;
    StepFrame(bot, session.world(), host, t, frameTime, &speed);
    runs = bot.TakeRuns();
  }
  session.Quit();
  if (runs.empty()) {
    out->won = false;
    out->rows = 0;
    out->seconds = limit;
    return true;
  }
  out->won = runs.front().won;
  out->rows = runs.front().rows;
  out->seconds = runs.front().seconds;
  return true;
}

BotProfile TrialProfile(const char* name, bool endless) {
  BotProfile p;
  FindProfile(name, &p);
  p.runEveryMinutes = 0;  // straight to the run
  p.sessionMinutes = 0;
  p.endless = endless;
  return p;
}

// Best looks at lost tries too: two wins in five with 40 rows at most gives "2 of 5 (best 40
// rows)".
std::string Tries(const std::vector<Trial>& tries) {
  int won = 0, best = 0;
  for (const Trial& t : tries) {
    won += t.won ? 1 : 0;
    best = std::max(best, t.rows);
  }
  return std::to_string(won) + " of " + std::to_string(tries.size()) + " (best " + std::to_string(best) + " rows)";
}

std::string FirstWin(const std::vector<Trial>& tries) {
  for (size_t i = 0; i < tries.size(); ++i)
    if (tries[i].won) return "at try " + std::to_string(i + 1);
  return "not in " + std::to_string(tries.size());
}

}  // namespace

// Relies on runs being in the order they were played, since the first one seen for a stage is
// kept. Endless runs are passed over, a stage never flown gets no entry, and the map returns the
// stages in ascending order.
std::vector<std::pair<int32_t, int32_t>> StageShips(const std::vector<RunRecord>& runs, int32_t lastStage) {
  std::map<int32_t, int32_t> first;
  for (const RunRecord& r : runs)
    if (r.stage && r.stageLevel <= lastStage && !first.count(r.stageLevel)) first[r.stageLevel] = r.shipLevel;
  return {first.begin(), first.end()};
}

bool PlayStageTable(const SimConfig& base, const ff::host::GameSetup& setup,
                    const std::vector<std::pair<int32_t, int32_t>>& stageShips, int tries, StageTable* out,
                    std::string* error) {
  const BotProfile expert = TrialProfile("expert", false), casual = TrialProfile("casual", false),
                   idle = TrialProfile("idle", false);
  out->rows.clear();
  for (const auto& [stage, ship] : stageShips) {
    StageRow row;
    row.stage = stage;
    row.shipLevel = ship;
    for (int k = 0; k < tries; ++k) {
      // All three bots get the same seed for a try, so they differ only by profile. Seed 1, stage
      // 7, k 3 gives 100703; the numbers stay distinct while there are at most 100 tries and
      // stages stay below 1000.
      const uint64_t seed = base.seed * 100000 + static_cast<uint64_t>(stage) * 100 + static_cast<uint64_t>(k);
      Trial t;
      if (!PlayOneRun(base, setup, expert, stage, ship, seed, &t, error)) return false;
      row.expert.push_back(t);
      if (!PlayOneRun(base, setup, casual, stage, ship, seed, &t, error)) return false;
      row.casual.push_back(t);
      if (!PlayOneRun(base, setup, idle, stage, ship, seed, &t, error)) return false;
      row.idle.push_back(t);
    }
    out->rows.push_back(std::move(row));
    // The first argument here is the stage just finished, not hours, and the Speed is empty.
    if (base.progress) base.progress(stage, Speed{});
  }
  // MaxItemLv counts from 0 as TopLv does, hence the 1 added for a ship level.
  out->topLevel = Script::GameManager::MaxItemLv + 1;
  return PlayOneRun(base, setup, TrialProfile("idle", true), 1, out->topLevel, base.seed, &out->idleTopEndless, error);
}

void WriteStageTable(const StageTable& table, std::ostream& out) {
  out << "| stage | ship level | expert won | casual first won | casual won | idle won |\n|---|---|---|---|---|---|\n";
  for (const StageRow& r : table.rows)
    out << "| " << r.stage << " | " << r.shipLevel << " | " << Tries(r.expert) << " | " << FirstWin(r.casual) << " | "
        << Tries(r.casual) << " | " << Tries(r.idle) << " |\n";
  char line[160];
  std::snprintf(line, sizeof line, "\nAn endless run of the top ship (level %d) with no steering: %d rows in %d s.\n",
                table.topLevel, table.idleTopEndless.rows, static_cast<int>(table.idleTopEndless.seconds));
  out << line;
}

}  // namespace Sim
