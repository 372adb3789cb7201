#pragma once
// Recordings of play: what a session was started with and every input it was fed, frame by
// frame, so that a replay on any machine, at any speed, ends with the same save.
//
// The file is plain text, one line each:
//   fleetforge-recording 1
//   seed N                      the random generator's seed
//   now 2026-12-20T10:00:00     the start of the local clock
//   content HEX                 ContentHash of the content folder played
//   frame-time S                seconds of game time per frame ("%.17g", exact)
//   ads MODE                    the test-ad mode in effect: ready, slow, fail or off
//   debug 0|1
// then the events, their frames never going backwards:
//   F down X Y | F move X Y | F up X Y    the pointer, logical px ("%.9g", exact floats)
//   F key-down NAME | F key-up NAME       a key (the host's own M and B come as key-down only)
//   F pause | F resume                    the window lost / regained focus (the pause hooks)
//   F restart SECONDS                     orderly quit, the game away SECONDS, a new session
//   F quit                                an orderly quit
//   F end                                 the recording stopped without one (a kill)
// F is the number of frames run before the line since the recording began, across sessions:
// an input at F is fed into frame F (frame 0 is the first); a pause, resume, restart, quit or
// end at F happens after frames 0..F-1 (so "0 quit" quits before any frame ran). A recording
// cut off by a kill has no last line: it replays up to its last event and stops like an end.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "platform/clock.h"
#include "platform/math.h"

namespace ff::host {

class Session;

struct RecordHeader {
  uint64_t seed = 0;
  DateTime now;
  std::string contentHash;
  double frameTime = 1.0 / 60.0;
  std::string ads = "off";
  bool debug = false;
};

enum class RecordKind { Down, Move, Up, KeyDown, KeyUp, Pause, Resume, Restart, Quit, End };

struct RecordedEvent {
  uint64_t frame = 0;
  RecordKind kind = RecordKind::End;
  Vector2 at{};             // Down, Move, Up
  std::string key;          // KeyDown, KeyUp: a canonical key name
  int64_t awaySeconds = 0;  // Restart: 0 .. kMaxAwaySeconds
};

// A restart may leave the game away for at most about a century.
constexpr int64_t kMaxAwaySeconds = 100LL * 366 * 24 * 3600;

// SHA-256, in lower-case hex, over every regular file under contentDir: for each, in byte order
// of the relative paths ('/' between folders), the path, a NUL, its size in decimal, a NUL and
// its bytes. Empty, with the reason in *error, when the folder cannot be read.
std::string ContentHash(const std::string& contentDir, std::string* error = nullptr);

// Writes a recording. One recorder may outlive several sessions (a restart writes its line and
// the next session goes on with the same recorder): it counts the frames itself (FrameDone).
// Every line is flushed as it is written, so a killed process leaves all but its last line.
// Writing allocates nothing.
class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();  // Close()
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Creates (or empties) path and writes the header; false with the reason when it cannot.
  bool Open(const std::string& path, const RecordHeader& header, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // Writes one event line. Its frame is taken as given (Record below stamps the current one) and
  // becomes the current one when it is later.
  // Nothing is written once a quit or an end was, or when the event breaks the rules above.
  void Add(const RecordedEvent& event);
  // The event stamped with the frame about to run: frames().
  void Record(RecordKind kind, Vector2 at = {}, std::string_view key = {}, int64_t awaySeconds = 0);
  // One more frame ran (the session calls it after each frame).
  void FrameDone() { ++frames_; }
  // Frames run since the recording began.
  uint64_t frames() const { return frames_; }
  // Writes "F end" unless a quit or an end was written, and closes the file.
  void Close();
  // A quit or an end was written: nothing more will be.
  bool Finished() const { return finished_; }

 private:
  void Line(const char* text, int length);

  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
  uint64_t lastFrame_ = 0;
  bool finished_ = false;
};

// Reads a recording. False, with "line N: what is wrong" in error, for an unreadable file, a
// missing or misplaced header line, an unknown line, a number out of range, frames going
// backwards or a line after a quit or an end.
bool ReadRecording(const std::string& path, RecordHeader& header, std::vector<RecordedEvent>& events,
                   std::string& error);
// The same from text (a file's whole contents).
bool ParseRecording(std::string_view text, RecordHeader& header, std::vector<RecordedEvent>& events,
                    std::string& error);

// One event line as Add writes it, without the line break.
std::string FormatEvent(const RecordedEvent& event);

// The header of a recording of a run with these options (seed and clock start set, see
// FillForRecording) on this content, in this test-ad mode.
RecordHeader HeaderFor(const Options& options, const std::string& contentHash, const std::string& adsMode);
// A run that records starts from a seed and a clock it can write down: the given ones, else
// ones drawn from the system as an unrecorded run would.
void FillForRecording(Options& options);
// The options of a replay: the file's seed, clock start, frame time, test ads and debug. False
// when the command line contradicts the file, naming the option and both values.
bool ApplyRecording(const RecordHeader& header, Options& options, std::string& error);

// Plays a recording's events into sessions, frame by frame, for either host.
class ReplayPlayer {
 public:
  enum class Step { Frame, Restart, Quit, End };
  ReplayPlayer(const std::vector<RecordedEvent>& events, double frameTime);

  // Everything due before the next frame, in the recorded order: the input (after one
  // Input::BeginFrame), the host's keys, focus changes. Frame: the caller runs
  // session.Frame(frameTime()) and then FrameDone(). Otherwise the session ends as recorded:
  // Restart (after awaySeconds(); the caller quits the session for it), Quit or End (also when
  // the events run out: a recording cut off by a kill).
  Step Feed(Session& session);
  void FrameDone() { ++frames_; }
  float frameTime() const { return frameTime_; }
  uint64_t frames() const { return frames_; }
  int64_t awaySeconds() const { return away_; }
  // Restart lines in the recording.
  int Restarts() const;

 private:
  const std::vector<RecordedEvent>& events_;
  size_t next_ = 0;
  uint64_t frames_ = 0;
  int64_t away_ = 0;
  float frameTime_;
};

}  // namespace ff::host
