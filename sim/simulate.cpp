/*
 * Lets a bot play the game headless for a number of simulated hours and writes what happened as
 * tables and charts. Main picks one of three paths: a stage table, a single run in this process,
 * or several child processes of this same program whose CSV files are read back and set side by
 * side. A single run alternates sessions of play, advanced frame by frame, with times away in
 * which only the clock moves. The game's state is reached through statics and singletons, which is
 * why parallel runs are separate processes, each with its own output folder and save.
 */
#include "sim/simulate.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "host/headless/headless_host.h"
#include "host/replay.h"
#include "host/script.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "sim/charts.h"
#include "sim/stage_trials.h"

// Handed to posix_spawn, so a child inherits this process's environment.
extern char** environ;

namespace Sim {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {


// A fixed start instead of the wall clock, so that two runs with the same settings begin at the
// same simulated time.
ff::DateTime DefaultStart() { return *ff::DateTime::Make(2026, 12, 20, 10, 0, 0); }

// The fields a designer watches, read off the game state.
Sample Observe(double hours, double played, int32_t runs, int32_t lastRows, int64_t earned) {
  using Script::GameManager;
  Sample s;
  s.hours = hours;
  s.playedHours = played;
  s.money = GameManager::Money;
  s.gems = GameManager::Gem;
  // TopShipLv counts from zero and reports count from one: 4 is stored as level 5. The cap keeps
  // the value within the game's last level.
  s.topLevel = std::min(GameManager::TopShipLv() + 1, GameManager::MaxItemLv + 1);
  // Without a manager, income and stage keep the defaults of Sample.
  if (auto* gm = GameManager::Instance()) {
    // Income is the reward of one interval spread over its seconds, so 30 coins every 5 s make 6 a
    // second; the test keeps an interval of zero out of the division.
    s.incomePerSecond = gm->interval > 0 ? static_cast<double>(gm->AllItemReward()) / gm->interval : 0;
    s.stage = gm->GameLV();
  }
  s.runs = runs;
  s.rowsPerRun = lastRows;
  s.earned = earned;
  return s;
}

}  // namespace

// One frame of play: the bot's finger for it fed through the headless host, the frame timed.
std::ostream& Quiet() {
  // Drops what the headless host would print: the bot reads the scene itself.
  struct NullBuffer : std::streambuf {
    // Any result but EOF counts as written, so the stream stays good while its text is dropped.
    int overflow(int c) override { return c; }
  };
  // Static, because hosts are handed a reference to the stream and it has to outlive them.
  static NullBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

// Advances play by one frame, with or without a touch; Simulate counts one frame for each call.
// The screen is read before the bot acts, so a frame that switches screens is booked to the one it
// began on, and a missing UI counts as merge. The real time includes the bot's own thinking.
void StepFrame(Bot& bot, ff::World& world, ff::host::HeadlessHost& host, double t, double frameTime, Speed* speed) {
  const auto* ui = Script::UIManager::Instance();
  const bool rush = ui && ui->currentType == Script::UIType::rush;
  const auto before = Clock::now();
  Touch touch = bot.Frame(world, t, static_cast<float>(frameTime));
  if (touch.kind == Touch::None) {
    host.RunFrame();
  } else {
    ff::host::ScriptCommand c;
    c.op = touch.kind == Touch::Down   ? ff::host::ScriptOp::Down
           : touch.kind == Touch::Move ? ff::host::ScriptOp::Move
                                       : ff::host::ScriptOp::Up;
    c.x = touch.at.x;
    c.y = touch.at.y;
    std::string why;
    host.Execute(c, why);
  }
  const double real = std::chrono::duration<double>(Clock::now() - before).count();
  (rush ? speed->rushSeconds : speed->mergeSeconds) += frameTime;
  (rush ? speed->rushReal : speed->mergeReal) += real;
}

// Plays config.hours of simulated time and fills result. The outer loop goes through sessions, the
// inner one through frames; one Bot lives through all sessions, so it remembers across restarts.
// Result must come in fresh, since runs and samples are appended and sessions is counted up.
// False, with the reason in error, when a session cannot start or restart or the recording cannot
// be opened.
bool Simulate(const SimConfig& config, const ff::host::GameSetup& setup, SimResult* result, std::string* error) {
  const double total = config.hours * 3600.0;
  const double frameTime = config.base.frameTime;
  Bot bot(config.bot, config.seed);
  result->bot = config.bot.name;
  result->seed = config.seed;
  result->hours = config.hours;

  std::error_code ec;
  // The run starts without a save. Everything in dataDir is deleted, so it must be a folder that
  // belongs to the simulation alone.
  fs::remove_all(config.dataDir, ec);
  fs::create_directories(config.dataDir, ec);

  const ff::DateTime start = config.base.now.value_or(DefaultStart());
  int64_t frame = 0;  // frames of play, all sessions
  double away = 0;    // simulated seconds away
  // Play time is worked out from the frame count, so adding up frame times cannot drift: 3600
  // frames of 1/60 s and 1800 s away give 1860 s.
  auto now = [&] { return static_cast<double>(frame) * frameTime + away; };
  double nextSample = 0;
  int64_t earned = 0;
  int32_t lastRows = 0;
  auto lastProgress = Clock::now();

  // The base options with the parts that define this run replaced; a script is dropped because the
  // bot supplies the input.
  ff::host::Options o = config.base;
  o.headless = true;
  o.script.reset();
  o.dataDir = config.dataDir;
  if (!config.contentDir.empty()) o.contentDir = config.contentDir;
  o.now = start;
  o.seed = config.seed;
  // Ads given in the base options win over the bot profile's own.
  if (!config.bot.ads.empty() && !config.base.ads) o.ads = config.bot.ads;
  auto session = std::make_unique<ff::host::Session>();
  if (!session->Start(o, setup, *error)) return false;
  result->contentHash = ff::host::ContentHash(ff::App::ContentDir());
  // The recording holds what a replay needs: the first session's start, every input, and each
  // time away as a restart, made the way a replay makes it (RestartSession).
  ff::host::InputRecorder recorder;
  if (!config.recordPath.empty()) {
    // The header is made from o, the very options the session was started with, not from
    // config.base.
    if (!recorder.Open(config.recordPath, ff::host::HeaderFor(o, result->contentHash, session->adsMode()), *error))
      return false;
    session->SetRecorder(&recorder);
  }
  for (;;) {
    auto host = std::make_unique<ff::host::HeadlessHost>(*session, Quiet());
    ++result->sessions;
    bot.BeginSession(session->adsMode() != "off", now());
    // The end of the simulation cuts a session short: with 3600 s in total, a ten-minute session
    // begun at 3300 s ends at 3600 s. Zero minutes means one session for the whole time.
    const double sessionEnd =
        config.bot.sessionMinutes > 0 ? std::min(total, now() + config.bot.sessionMinutes * 60.0) : total;
    // A run or a popup in flight is finished before leaving, for at most ten minutes.
    const double hardEnd = sessionEnd + 600;
    // Read again in each session, so a change of money between two sessions is not counted as
    // earned.
    int64_t lastMoney = Script::GameManager::Money;
    ff::World& world = session->world();
    while (!session->QuitRequested()) {
      const double t = now();
      // Past sessionEnd the bot is asked on every frame whether it can leave; at hardEnd play
      // stops regardless. The clock may therefore pass the total by up to about ten minutes.
      if (t >= hardEnd || (t >= sessionEnd && bot.WindDown(world))) break;
      StepFrame(bot, world, *host, t, frameTime, &result->speed);
      ++frame;
      // Money gained: every rise counts, spending does not take it back.
      const int64_t money = Script::GameManager::Money;
      // Money going 100, 150, 30, 40 adds 50 and 10, so 60 is earned. A gain and a purchase within
      // one frame show only as their difference.
      if (money > lastMoney) earned += money - lastMoney;
      lastMoney = money;
      // Taken before the sample below, so a run that ended on this frame is already in its count
      // and its rows.
      for (const RunRecord& r : bot.TakeRuns()) {
        result->runs.push_back(r);
        lastRows = r.rows;
      }
      // One sample for every 60 simulated seconds, the first right after the first frame. At most
      // one is written per frame, which relies on frames far shorter than a minute.
      if (now() >= nextSample) {
        result->timeline.push_back(Observe(now() / 3600, frame * frameTime / 3600,
                                           static_cast<int32_t>(result->runs.size()), lastRows, earned));
        nextSample += 60;
      }
      // The mask lets the real clock be read for this only once in 1024 frames; the half second
      // then limits how often progress is reported.
      if (config.progress && (frame & 1023) == 0 && Clock::now() - lastProgress > std::chrono::milliseconds(500)) {
        lastProgress = Clock::now();
        config.progress(now() / 3600, result->speed);
      }
    }
    // The host was built on this session, so it has to go before RestartSession takes the session
    // over.
    host.reset();
    const int64_t awayFor = static_cast<int64_t>(config.bot.awayMinutes * 60.0);
    if (now() >= total || awayFor <= 0 || session->QuitRequested()) break;
    // Time away: the clock moves on with the game closed; the samples keep the last state.
    const double back = std::min(total, now() + static_cast<double>(awayFor));
    // Only the hour changes in these copies; money and played hours stay flat. With the next
    // sample due at 660 s and a return at 840 s, copies go in at 660, 720 and 780, and the first
    // frame back writes the one for 840.
    while (nextSample < back) {
      Sample last = result->timeline.empty() ? Sample{} : result->timeline.back();
      last.hours = nextSample / 3600;
      result->timeline.push_back(last);
      nextSample += 60;
    }
    // Moves now() to the moment of return. This comes after the samples, which are bounded by
    // back, and before the test that skips a restart when no time is left to play.
    away += back - now();
    if (back >= total) break;
    session = ff::host::RestartSession(std::move(session), setup, awayFor, *error);
    if (!session) return false;
  }
  session->Quit();
  result->stuck = bot.stuckReason();
  // A last report whatever the half-second limit held back, so the caller sees the final time.
  if (config.progress) config.progress(now() / 3600, result->speed);
  return true;
}

namespace {

bool WriteFile(const fs::path& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The stream buffers, so a full disk may show only when the data is pushed out; the flush brings
  // that ahead of the test. A failed open is caught by the same test.
  out.flush();
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// Builds the texts in memory, then writes them one by one. The chain stops at the first failure,
// whose reason is in error, and files already written stay.
bool WriteReports(const SimResult& r, const fs::path& out, std::string* error) {
  std::ostringstream timeline, runs, summary, pace;
  WriteTimelineCsv(r, timeline);
  WriteRunsCsv(r, runs);
  WriteSummary(r, summary, true);
  WritePaceTable(r, pace);
  return WriteFile(out / "timeline.csv", timeline.str(), error) && WriteFile(out / "runs.csv", runs.str(), error) &&
         WriteFile(out / "pace.md", pace.str(), error) &&
         WriteFile(out / "summary.md", summary.str(), error) && DrawCharts({&r}, {}, out, error);
}

std::string Arg(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// This program again, for one seed or one tuning: its own process, its own save and clock.
pid_t SpawnChild(const std::vector<std::string>& args, const fs::path& logFile) {
  // The pointers lead into args and self, so both must live until posix_spawn returns.
  std::vector<char*> argv;
  // Looked up once. The link names the running binary however it was started; if it cannot be
  // read, a plain name stands in.
  static std::string self = [] {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("fleetforge") : p.string();
  }();
  argv.push_back(self.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The argument array has to end in a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: stdout goes to the log first, then stderr becomes a copy of it. The other
  // way round, stderr would follow the parent's stdout.
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn returns its error instead of setting errno; the caller only needs to tell a
  // negative pid from a real one.
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One run to start: the label names it in messages and tables, and an empty content means the
// default content.
struct Child {
  std::string label;
  fs::path out;
  uint64_t seed = 0;
  std::string content;
};

// Neither --jobs nor --compare is passed on, so a child takes the single-run path of Main and
// starts no children of its own. o.simulateHours must be set. Options at their defaults are left
// out, such as a frame time of 1/60 s.
std::vector<std::string> ChildArgs(const ff::host::Options& o, const Child& c) {
  std::vector<std::string> a = {"--simulate", Arg(*o.simulateHours), "--bot", o.bot.empty() ? "casual" : o.bot,
                                "--seed",     std::to_string(c.seed),  "--out", c.out.string()};
  if (!c.content.empty()) a.insert(a.end(), {"--content", c.content});
  if (o.now) a.insert(a.end(), {"--now", o.now->ToIso()});
  if (o.ads) a.insert(a.end(), {"--ads", *o.ads});
  if (o.frameTime != 1.0 / 60.0) a.insert(a.end(), {"--frame-time", Arg(o.frameTime)});
  return a;
}

// Rebuilds a child's result from its two CSV files. Seed, bot, timeline and runs are filled in;
// other fields keep their defaults. The bot field gets the label, not the profile's name.
bool ReadResult(const Child& c, SimResult* r, std::string* error) {
  std::ifstream t(c.out / "timeline.csv"), runs(c.out / "runs.csv");
  if (!t || !runs) {
    *error = c.label + ": no report in " + c.out.string() + " (see its run.log)";
    return false;
  }
  r->seed = c.seed;
  r->bot = c.label;
  return ReadTimelineCsv(t, &r->timeline, error) && ReadRunsCsv(runs, &r->runs, error);
}

// Takes a copy because it sorts. For 1, 2, 10 it gives 2; for 1, 2, 4, 10 it gives 3, the mean of
// the middle two. Empty input gives -1, the mark for "never".
double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The figures of each seed side by side: the median and the spread.
std::string SeedTable(const std::vector<SimResult>& results, const std::string& bot, double hours) {
  std::ostringstream out;
  out << "# " << results.size() << " seeds of the `" << bot << "` bot, " << hours << " simulated hours\n\n";
  std::vector<Pace> paces;
  for (const SimResult& r : results) paces.push_back(PaceOf(r.timeline, r.runs));
  // Pick reads one figure from a Pace, show writes it. A negative figure means the seed never got
  // there and is left out of the median and spread, but noted: 3, -1 and 5 give a median of 4, a
  // spread of 3 to 5 and "(some never)".
  auto row = [&](const std::string& name, auto pick, auto show) {
    std::vector<double> v;
    bool never = false;
    for (const Pace& p : paces) {
      double x = pick(p);
      if (x < 0) never = true;
      else v.push_back(x);
    }
    out << "| " << name << " | " << (v.empty() ? "-" : show(Median(v))) << " | "
        << (v.empty() ? "-" : show(*std::min_element(v.begin(), v.end())) + " to " + show(*std::max_element(v.begin(), v.end())))
        << (never ? " (some never)" : "") << " |\n";
  };
  out << "| figure | median | spread (min to max) |\n|---|---|---|\n";
  size_t levels = 0, stages = 0;
  // Seeds get different distances, so the rows run to the furthest one; the lambdas below give -1
  // for a seed whose list is shorter.
  for (const Pace& p : paces) levels = std::max(levels, p.hoursToLevel.size()), stages = std::max(stages, p.hoursToStage.size());
  // Index i stands for level i + 1, so the table begins at level 2.
  for (size_t i = 1; i < levels; ++i)
    row("ship level " + std::to_string(i + 1), [i](const Pace& p) { return i < p.hoursToLevel.size() ? p.hoursToLevel[i] : -1; }, Hours);
  for (size_t i = 1; i < stages; ++i)
    row("stage " + std::to_string(i + 1), [i](const Pace& p) { return i < p.hoursToStage.size() ? p.hoursToStage[i] : -1; }, Hours);
  row("first stage won", [](const Pace& p) { return p.firstStageWon; }, Hours);
  row("money per hour", [](const Pace& p) { return p.moneyPerHour; }, [](double v) { return Money(v); });
  return out.str();
}

// Starts a process for each child at once, waits for them, then merges their reports; returns the
// exit code. In a comparison children must hold this tuning first and the compared one second. The
// pids keep the order of children, so one index serves both.
int RunChildren(const ff::host::Options& o, const fs::path& outDir, std::vector<Child> children) {
  std::error_code ec;
  fs::create_directories(outDir, ec);
  std::vector<pid_t> pids;
  for (Child& c : children) {
    fs::create_directories(c.out, ec);
    pid_t pid = SpawnChild(ChildArgs(o, c), c.out / "run.log");
    if (pid < 0) {
      ff::Log::Error("simulate: cannot start a process for " + c.label);
      return 1;
    }
    pids.push_back(pid);
  }
  std::fprintf(stderr, "simulate: %zu processes running\n", pids.size());
  int failed = 0;
  for (size_t i = 0; i < pids.size(); ++i) {
    int status = 0;
    // Waits in starting order, so a child that finishes early is announced only after those before
    // it.
    waitpid(pids[i], &status, 0);
    // A child ended by a signal has no exit status and counts as failed.
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) ++failed;
    std::fprintf(stderr, "simulate: %s %s\n", children[i].label.c_str(), ok ? "done" : "failed (see its run.log)");
  }
  // Checked after all have been waited for; one failed child is enough for no merged report to be
  // written.
  if (failed) return 1;
  std::vector<SimResult> results(children.size());
  std::string error;
  for (size_t i = 0; i < children.size(); ++i)
    if (!ReadResult(children[i], &results[i], &error)) {
      ff::Log::Error("simulate: " + error);
      return 1;
    }
  const std::string bot = o.bot.empty() ? "casual" : o.bot;
  if (!o.compare.empty()) {
    std::vector<const SimResult*> a, b;
    a.push_back(&results[0]);
    b.push_back(&results[1]);
    results[0].bot = "this tuning";
    results[1].bot = "compared";
    std::ostringstream md;
    md << "# Two tunings, `" << bot << "` bot, seed " << children[0].seed << "\n\n"
       << "- this tuning: " << (children[0].content.empty() ? std::string("the default content") : children[0].content) << "\n"
       << "- compared: " << children[1].content << "\n\n";
    md << "| figure | this tuning | compared |\n|---|---|---|\n";
    const Pace pa = PaceOf(results[0].timeline, results[0].runs), pb = PaceOf(results[1].timeline, results[1].runs);
    const size_t levels = std::max(pa.hoursToLevel.size(), pb.hoursToLevel.size());
    // The rows run to the further of the two tunings; the other gives -1 beyond the end of its
    // list.
    auto at = [](const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : -1.0; };
    for (size_t i = 1; i < levels; ++i)
      md << "| ship level " << i + 1 << " | " << Hours(at(pa.hoursToLevel, i)) << " | " << Hours(at(pb.hoursToLevel, i)) << " |\n";
    const size_t stages = std::max(pa.hoursToStage.size(), pb.hoursToStage.size());
    for (size_t i = 1; i < stages; ++i)
      md << "| stage " << i + 1 << " | " << Hours(at(pa.hoursToStage, i)) << " | " << Hours(at(pb.hoursToStage, i)) << " |\n";
    md << "| first stage won | " << Hours(pa.firstStageWon) << " | " << Hours(pb.firstStageWon) << " |\n";
    md << "| money per hour | " << Money(pa.moneyPerHour) << " | " << Money(pb.moneyPerHour) << " |\n";
    if (!WriteFile(outDir / "compare.md", md.str(), &error) || !DrawCharts(a, b, outDir, &error)) {
      ff::Log::Error("simulate: " + error);
      return 1;
    }
    std::fprintf(stderr, "simulate: the comparison is in %s (compare.md and its plots)\n", outDir.c_str());
    return 0;
  }
  if (!WriteFile(outDir / "seeds.md", SeedTable(results, bot, *o.simulateHours), &error)) {
    ff::Log::Error("simulate: " + error);
    return 1;
  }
  std::fprintf(stderr, "simulate: the seeds' medians and spreads are in %s\n", (outDir / "seeds.md").c_str());
  return 0;
}

}  // namespace

namespace {

// The stages a player meets and the ship they meet each with come from the pace's own play
// (the casual bot, seed 1, six hours); then each stage is flown by each bot on that ship.
int StageTableMain(const ff::host::Options& o, const ff::host::GameSetup& setup, const fs::path& outDir, uint64_t seed) {
  // The pace play below is fixed, so the list of stages and ships does not depend on the seed
  // asked for; that seed goes to the trials only.
  setenv("TZ", "UTC", 1);
  tzset();
  std::error_code ec;
  fs::create_directories(outDir, ec);
  SimConfig pace;
  pace.hours = 6;
  FindProfile("casual", &pace.bot);
  pace.seed = 1;
  pace.contentDir = o.contentDir;
  pace.dataDir = (outDir / "save").string();
  pace.base = o;
  // With the base option cleared, Simulate falls back to the ads of the bot's own profile.
  pace.base.ads.reset();
  ff::Log::SetStderr(false);
  SimResult played;
  std::string error;
  bool ok = Simulate(pace, setup, &played, &error);
  StageTable table;
  if (ok) {
    SimConfig trials = pace;
    trials.seed = seed;
    // The first argument is a stage number here, where Simulate passes hours.
    trials.progress = [](double stage, const Speed&) { std::fprintf(stderr, "stage table: stage %.0f done\n", stage); };
    ok = PlayStageTable(trials, setup, StageShips(played.runs, 14), 3, &table, &error);
  }
  // Switched back on before the error below is logged, or it would not reach the terminal.
  ff::Log::SetStderr(true);
  fs::remove_all(outDir / "save", ec);
  if (!ok) {
    ff::Log::Error("fleetforge: stage table: " + error);
    return 1;
  }
  std::ostringstream text;
  WriteStageTable(table, text);
  if (!WriteFile(outDir / "stages.md", text.str(), &error)) {
    ff::Log::Error("fleetforge: stage table: " + error);
    return 1;
  }
  std::fprintf(stderr, "stage table: %s\n", (outDir / "stages.md").c_str());
  return 0;
}

}  // namespace

// Returns the exit code: 0 when done, 1 when a run or a report failed, 2 for an unknown bot. The
// bot is checked first, before any folder or process is made. The stage table goes ahead of a
// comparison, and a comparison ahead of several jobs. Except for the stage table, o.simulateHours
// must hold a value.
int Main(const ff::host::Options& o, const ff::host::GameSetup& setup) {
  const std::string botName = o.bot.empty() ? "casual" : o.bot;
  BotProfile profile;
  if (!FindProfile(botName, &profile)) {
    std::string names;
    for (const auto& n : ProfileNames()) names += (names.empty() ? "" : ", ") + n;
    ff::Log::Error("fleetforge: --bot wants one of " + names + ", got \"" + botName + "\"");
    return 2;
  }
  const fs::path outDir = o.out.empty() ? fs::path("simulation") : fs::path(o.out);
  const uint64_t seed = o.seed.value_or(1);
  if (o.stageTable) return StageTableMain(o, setup, outDir, seed);
  if (!o.compare.empty() || o.jobs > 1) {
    std::vector<Child> children;
    if (!o.compare.empty()) {
      // Both get the same seed, so that the content is what differs between them.
      children.push_back({"this tuning", outDir / "this", seed, o.contentDir});
      children.push_back({"compared", outDir / "compared", seed, o.compare});
    } else {
      // Consecutive seeds: seed 5 with three jobs runs 5, 6 and 7 in seed-5, seed-6 and seed-7.
      for (int j = 0; j < o.jobs; ++j)
        children.push_back({"seed " + std::to_string(seed + j), outDir / ("seed-" + std::to_string(seed + j)), seed + j, o.contentDir});
    }
    return RunChildren(o, outDir, children);
  }

  // Times in the save and the reports read the same in every zone.
  setenv("TZ", "UTC", 1);
  // The C library takes up the new zone here, so this follows setenv and comes before the game
  // starts.
  tzset();
  std::error_code ec;
  fs::create_directories(outDir, ec);
  SimConfig config;
  config.hours = *o.simulateHours;
  config.bot = profile;
  config.seed = seed;
  config.contentDir = o.contentDir;
  config.dataDir = (outDir / "save").string();
  config.base = o;
  config.recordPath = o.record;
  const bool terminal = isatty(2);
  double lastTenth = -1;
  const auto began = Clock::now();
  // Captures locals by reference, which holds because Simulate calls it only while this function
  // is still running.
  config.progress = [&](double hours, const Speed& speed) {
    const double real = std::chrono::duration<double>(Clock::now() - began).count();
    if (terminal) {
      // The carriage return rewrites the same line, and the trailing spaces cover what a longer
      // one left behind.
      std::fprintf(stderr, "\rsimulate: %.2f h of %g h (%s bot), %.0fx real time (merge %.0fx, rush %.0fx), %.0f s   ",
                   hours, config.hours, botName.c_str(), real > 0 ? hours * 3600 / real : 0.0, speed.Merge(),
                   speed.Rush(), real);
    } else if (std::floor(hours / config.hours * 10) > lastTenth) {
      // Away from a terminal, one line is written per tenth reached: at 2.5 h of 10 h the tenth is
      // 2, printed if the last was below that. Starting from -1 lets the first call print.
      lastTenth = std::floor(hours / config.hours * 10);
      std::fprintf(stderr, "simulate: %.2f h of %g h, %.0fx real time\n", hours, config.hours,
                   real > 0 ? hours * 3600 / real : 0.0);
    }
  };
  // The game's own lines go to the save folder's log, not over the progress line.
  ff::Log::SetStderr(false);
  SimResult result;
  std::string error;
  const bool ok = Simulate(config, setup, &result, &error);
  ff::Log::SetStderr(true);
  // Ends the rewritten progress line, so that what follows starts on a line of its own.
  if (terminal) std::fputc('\n', stderr);
  if (!ok) {
    ff::Log::Error("fleetforge: simulate: " + error);
    return 1;
  }
  if (!WriteReports(result, outDir, &error)) {
    ff::Log::Error("fleetforge: simulate: " + error);
    return 1;
  }
  // Getting stuck is reported but is not a failure: the reports are written and the exit code
  // stays 0.
  if (!result.stuck.empty()) ff::Log::Info("simulate: the bot got stuck: " + result.stuck);
  std::fprintf(stderr, "simulate: reports in %s (summary.md, timeline.csv, runs.csv, plots)\n", outDir.c_str());
  return 0;
}

}  // namespace Sim
