#pragma once
// Scripted play: one command per line. Blank lines and lines starting with # are ignored.
//   frames N | seconds S | down X Y | move X Y | up X Y | tap NAME | drag NAME NAME | key K
//   until NAME S | text NAME | active NAME | sounds | screenshot FILE.png | prefs | quit
// A NAME with spaces is written in double quotes.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace ff::host {

enum class ScriptOp { Frames, Seconds, Until, Down, Move, Up, Tap, Drag, Key, Text, Active, Sounds, Screenshot, Prefs, Quit };

struct ScriptCommand {
  ScriptOp op = ScriptOp::Frames;
  int64_t count = 0;   // frames
  double seconds = 0;  // seconds, until
  float x = 0, y = 0;  // down / move / up, logical px
  std::string a, b;    // names, key, file (until: the name)
};

// Reads one line. Returns nullopt for a blank or comment line (error stays empty) and for a
// misread line (error names the reason).
std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string& error);

// What a script acts on; the headless host implements it.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  // Each returns false with a reason when the command cannot be carried out.
  virtual bool Execute(const ScriptCommand& cmd, std::string& error) = 0;
  // True once the game (or a quit line) ended the run.
  virtual bool Finished() const = 0;
};

struct ScriptResult {
  bool ok = true;
  int line = 0;  // the line that failed
  std::string reason;
};

// Runs the lines of in one at a time (stdin works line by line), stopping at the first line
// that fails or when the target has finished.
ScriptResult RunScript(std::istream& in, ScriptTarget& target);

}  // namespace ff::host
