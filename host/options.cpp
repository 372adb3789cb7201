/*
 * Turns the command line into an Options value and refuses combinations that make no sense
 * together. The argc/argv overload drops the program name and hands the rest to the list overload,
 * which walks it once from left to right, checking each value as it is read. Rules that span
 * several options wait until the walk is over, so the order in which options are typed does not
 * affect them. The first problem ends parsing with false and a one-line message, which Main logs
 * before it exits with 2. The help text is kept by hand beside the parser.
 */
#include "host/options.h"

#include <charconv>
#include <cmath>

#include "host/test_ads.h"

namespace ff::host {
// Options are written into o as they are accepted, so after a false return o still holds the ones
// read before the error and should be dropped. When an option is repeated, the last value wins.
bool ParseOptions(const std::vector<std::string_view>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    std::string_view v;
    // "--opt=value" and "--opt value" both work for options that take a value.
    bool inlineValue = false;
    // The cut is at the first '=', so a value may contain more of them: "--out=a=b" gives a =
    // "--out" and v = "a=b". A single-dash argument is not cut, so "-h=1" ends up as an unknown
    // option.
    if (a.starts_with("--")) {
      if (auto eq = a.find('='); eq != std::string_view::npos) {
        v = a.substr(eq + 1);
        a = a.substr(0, eq);
        inlineValue = true;
      }
    }
    // Taking the value from the next argument advances i, which keeps the loop from reading it
    // again as an option. That argument is taken whatever it looks like, so "--script -" works and
    // "--out --debug" names a folder "--debug". An inline value may be empty ("--seed="), so the
    // branches have to turn that down themselves.
    auto value = [&](std::string_view& out) {
      if (inlineValue) {
        out = v;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = std::string(a) + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // For switches: "--debug=1" is an error rather than a value silently dropped.
    auto noValue = [&] {
      if (inlineValue) error = std::string(a) + " takes no value";
      return !inlineValue;
    };

    if (a == "--headless") {
      if (!noValue()) return false;
      o.headless = true;
    } else if (a == "--debug") {
      if (!noValue()) return false;
      o.debug = true;
    } else if (a == "--check-content") {
      if (!noValue()) return false;
      o.checkContent = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad option later on the line still fails instead of
      // showing the help.
      o.help = true;
    } else if (a == "--frame-time") {
      if (!value(v)) return false;
      double s = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      // from_chars stops at the first character it can't use, so comparing p with the end rejects
      // "0.02s". It also reads "inf" and "nan"; NaN would slip past both range tests, since each
      // comparison with it is false, hence isfinite.
      if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(s) || s <= 0 || s > 1) {
        error = "--frame-time wants seconds in (0, 1], got \"" + std::string(v) + "\"";
        return false;
      }
      o.frameTime = s;
      // Kept apart from the value because a typed frame time can equal the default.
      o.frameTimeGiven = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--data-dir wants a folder";
        return false;
      }
      o.dataDir = v;
    } else if (a == "--content") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--content wants a folder";
        return false;
      }
      o.contentDir = v;
    } else if (a == "--script") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--script wants a file, or - for stdin";
        return false;
      }
      o.script = std::string(v);
    } else if (a == "--seed") {
      if (!value(v)) return false;
      uint64_t s = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      // from_chars takes no minus sign for an unsigned type, so "-1" fails here, as does
      // 18446744073709551616, one past the largest 64-bit seed.
      if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
        error = "--seed wants a non-negative integer, got \"" + std::string(v) + "\"";
        return false;
      }
      o.seed = s;
    } else if (a == "--now") {
      if (!value(v)) return false;
      std::string why;
      o.now = DateTime::ParseIso(v, &why);
      // A failed parse leaves o.now empty, and why carries the reason into the message.
      if (!o.now) {
        error = "--now: " + why;
        return false;
      }
    } else if (a == "--frames") {
      if (!value(v)) return false;
      int64_t n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // Negative counts are refused because the checks after the loop read frames >= 0 as
      // "--frames was given". Zero is a valid count and counts as given.
      if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n < 0) {
        error = "--frames wants a frame count, got \"" + std::string(v) + "\"";
        return false;
      }
      o.frames = n;
    } else if (a == "--window") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      size_t x = v.find('x');
      auto num = [](std::string_view t, int& out) {
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return !t.empty() && ec == std::errc() && p == t.data() + t.size() && out >= 100 && out <= 16384;
      };
      // "540x960" splits at the first 'x' into 540 and 960. "540x960x2" fails because the second
      // half, "960x2", is not used up by the number.
      if (x == std::string_view::npos || !num(v.substr(0, x), w) || !num(v.substr(x + 1), h)) {
        error = "--window wants a size like 540x960 (100 to 16384 each), got \"" + std::string(v) + "\"";
        return false;
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--scene wants the name of a scene";
        return false;
      }
      o.scene = v;
    } else if (a == "--renderer") {
      if (!value(v)) return false;
      // Main treats any name but "gl" and "software" as automatic, so a typo has to be caught
      // here.
      if (v != "auto" && v != "gl" && v != "software") {
        error = "--renderer wants auto, gl or software, got \"" + std::string(v) + "\"";
        return false;
      }
      o.renderer = v;
    } else if (a == "--battery-saver") {
      if (!value(v)) return false;
      if (v != "on" && v != "off") {
        error = "--battery-saver wants on or off, got \"" + std::string(v) + "\"";
        return false;
      }
      o.batterySaver = v == "on";
    } else if (a == "--tap") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--tap wants the name of an object";
        return false;
      }
      o.tap = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--screenshot wants a .png file";
        return false;
      }
      o.screenshot = v;
    } else if (a == "--record" || a == "--replay") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = std::string(a) + " wants a file";
        return false;
      }
      (a == "--record" ? o.record : o.replay) = v;
    } else if (a == "--ads") {
      if (!value(v)) return false;
      TestAdsMode mode;
      // The parsed mode serves only to validate the word; the text itself is what goes into the
      // options.
      if (!ParseTestAdsMode(v, &mode)) {
        error = "--ads wants ready, slow, fail or off, got \"" + std::string(v) + "\"";
        return false;
      }
      o.ads = std::string(v);
    } else if (a == "--stage-table") {
      if (!noValue()) return false;
      o.stageTable = true;
    } else if (a == "--simulate") {
      if (!value(v)) return false;
      double h = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), h);
      if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(h) || h <= 0 || h > 10000) {
        error = "--simulate wants simulated hours in (0, 10000], got \"" + std::string(v) + "\"";
        return false;
      }
      o.simulateHours = h;
    } else if (a == "--bot" || a == "--out" || a == "--compare") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = std::string(a) + (a == "--bot" ? " wants a bot's name" : " wants a folder");
        return false;
      }
      (a == "--bot" ? o.bot : a == "--out" ? o.out : o.compare) = v;
    } else if (a == "--jobs") {
      if (!value(v)) return false;
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n < 1 || n > 64) {
        error = "--jobs wants 1 to 64 processes, got \"" + std::string(v) + "\"";
        return false;
      }
      o.jobs = n;
    } else {
      // Quotes args[i] rather than a, so the message shows the argument as typed, including any
      // "=value" cut off above.
      error = "unknown option \"" + std::string(args[i]) + "\" (see --help)";
      return false;
    }
  }
  if (o.script && !o.headless) o.headless = true;  // scripted play is headless play
  // The same condition makes Main hand the run to setup.simulate, so the two must change together.
  const bool simulating = o.simulateHours.has_value() || o.stageTable;
  // "Given" is judged by a value differing from its default, so "--jobs 1" passes without
  // --simulate. The first element spells out std::pair to fix the element type, with the name as a
  // const char*; the plain braces after it rely on that.
  for (const auto& [set, name] : {std::pair{!o.bot.empty(), "--bot"}, {!o.out.empty(), "--out"},
                                  {!o.compare.empty(), "--compare"}, {o.jobs != 1, "--jobs"}})
    if (set && !simulating) {
      error = std::string(name) + " belongs to --simulate";
      return false;
    }
  // Main passes control to setup.simulate before it reads a recording or starts either host, so
  // these options are refused rather than ignored.
  if (simulating && (o.script || !o.screenshot.empty() || o.frames >= 0 || !o.replay.empty())) {
    error = "--simulate plays by itself: no --script, --screenshot, --frames or --replay with it";
    return false;
  }
  if (!o.compare.empty() && o.jobs != 1) {
    error = "--compare runs one seed on each content folder; give --jobs without it";
    return false;
  }
  if (!o.replay.empty()) {
    // A replay is fed by its file alone, for as many frames as it holds.
    const char* clash = !o.record.empty() ? "--record" : o.script ? "--script" : o.frames >= 0 ? "--frames"
                        : !o.tap.empty() ? "--tap" : o.checkContent ? "--check-content" : nullptr;
    // Only the first clash in the chain is named: with both --record and --script given, the
    // message mentions --record.
    if (clash) {
      error = std::string("--replay and ") + clash + " do not go together";
      return false;
    }
  }
  return true;
}

// Starts at 1 to skip the program name; with no arguments the list is empty and the options keep
// their defaults. The views point into argv without copying it.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseOptions(args, out, error);
}

// Adjacent literals join into one static string, so the caller frees nothing. Ranges, defaults and
// exit codes are repeated here by hand: a change to the parser or to Main's return values needs
// the matching line changed too.
const char* Usage() {
  return "usage: fleetforge [options]\n"
         "  --headless            run with no window, fixed frame time, as fast as possible\n"
         "  --script FILE|-       scripted play (implies --headless)\n"
         "  --frame-time S        frame time in seconds, headless and while recording or replaying\n"
         "                        (default 1/60)\n"
         "  --data-dir DIR        where the save and the log live\n"
         "  --seed N              seed of the random generator\n"
         "  --now DATE            start of the game's local clock, e.g. 2026-12-20T10:00:00\n"
         "  --content DIR         another content folder\n"
         "  --check-content       validate the content and exit\n"
         "  --debug               enable debug keys\n"
         "  --frames N            quit (orderly) after N frames\n"
         "  --screenshot FILE     save the last frame drawn as PNG on quit\n"
         "  --window WxH          initial window size\n"
         "  --scene NAME          start in another registered scene (Demo: the host's demo)\n"
         "  --ads MODE            test ads: ready, slow, fail or off (default: content's, else off)\n"
         "  --renderer R          window renderer: auto (default), gl or software\n"
         "  --battery-saver on|off  30 fps at most for this run (default: the saved choice, B)\n"
         "  --tap NAME            the window taps this object once it is active\n"
         "  --simulate HOURS      a bot plays this many simulated hours headless, then writes its\n"
         "                        reports (timeline.csv, runs.csv, summary.md, plots) to --out\n"
         "  --bot NAME            idle, casual (default) or expert\n"
         "  --out DIR             where the reports go (default: simulation)\n"
         "  --compare DIR         also play on this content folder; plots draw both tunings\n"
         "  --jobs N              N seeds at once from --seed on, one process each; seeds.md\n"
         "                        gives the medians and spreads\n"
         "  --stage-table         every stage flown by the expert, casual and idle bots with the\n"
         "                        ship a player has for it, three tries each: --out/stages.md\n"
         "  --record FILE         write the seed, the clock, the content's hash and every input of\n"
         "                        the run to FILE; the window then steps the game by --frame-time\n"
         "                        rather than the time measured, still paced by the display\n"
         "  --replay FILE         play a recording back, headless (as fast as it goes) or in the\n"
         "                        window (one frame per display frame, its input ignored); the\n"
         "                        file sets --seed, --now, --frame-time, --ads and --debug\n"
         "exit codes: 0 fine, 1 no display or cannot start, 2 bad command line, unreadable script\n"
         "  or recording, 3 a script line failed, 4 a screenshot could not be saved, 5 content check\n"
         "  failed, 6 the replay's content differs from the recording's\n";
}

}  // namespace ff::host
