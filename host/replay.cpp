/*
 * Turns a play session's input into a text recording and plays it back frame by frame. A recording
 * is seven header lines, holding the settings a replay must share, then one line per event in
 * rising frame order, closed by a quit or an end. Writer and parser share the same kind names and
 * header order, so a change to one must be made in the other. To replay, the header is first
 * reconciled with the command-line options, then Feed is called once per step and hands the due
 * events to the session.
 */
#include "host/replay.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include "host/keys.h"
#include "host/session.h"
#include "host/test_ads.h"
#include "platform/input.h"

namespace ff::host {
namespace {

constexpr std::string_view kFormatName = "fleetforge-recording";
// Written on the first line and compared for equality when reading, so raising it makes every
// earlier recording unreadable.
constexpr int kFormatVersion = 1;
// Logical px; the window's letterbox bars give positions a little outside the screen, never this far.
constexpr float kMaxPosition = 1e6f;

// These words are the file format: ParseRecording compares against the same literals, so a renamed
// one has to change there too. The return after the switch only serves a value outside the enum.
std::string_view KindName(RecordKind k) {
  switch (k) {
    case RecordKind::Down: return "down";
    case RecordKind::Move: return "move";
    case RecordKind::Up: return "up";
    case RecordKind::KeyDown: return "key-down";
    case RecordKind::KeyUp: return "key-up";
    case RecordKind::Pause: return "pause";
    case RecordKind::Resume: return "resume";
    case RecordKind::Restart: return "restart";
    case RecordKind::Quit: return "quit";
    case RecordKind::End: return "end";
  }
  return "end";
}

bool IsPointer(RecordKind k) { return k == RecordKind::Down || k == RecordKind::Move || k == RecordKind::Up; }
bool IsKey(RecordKind k) { return k == RecordKind::KeyDown || k == RecordKind::KeyUp; }
// The kinds that close a recording: the writer accepts nothing after one, and the parser rejects
// anything that follows.
bool IsLast(RecordKind k) { return k == RecordKind::Quit || k == RecordKind::End; }

// One event line with its line break into buf (no allocation); the length, or -1 when it does
// not fit (a key longer than any the game knows).
int FormatInto(char* buf, size_t size, uint64_t frame, RecordKind kind, Vector2 at, std::string_view key,
               int64_t away) {
  const unsigned long long f = frame;
  const std::string_view name = KindName(kind);
  // A string_view need not end in a NUL, so names and keys are printed with an explicit length,
  // which printf wants as an int.
  const int n = static_cast<int>(name.size());
  int len = 0;
  if (IsPointer(kind))
    len = std::snprintf(buf, size, "%llu %.*s %.9g %.9g\n", f, n, name.data(), static_cast<double>(at.x),
                        static_cast<double>(at.y));
  else if (IsKey(kind))
    len = std::snprintf(buf, size, "%llu %.*s %.*s\n", f, n, name.data(), static_cast<int>(key.size()), key.data());
  else if (kind == RecordKind::Restart)
    len = std::snprintf(buf, size, "%llu %.*s %lld\n", f, n, name.data(), static_cast<long long>(away));
  else
    len = std::snprintf(buf, size, "%llu %.*s\n", f, n, name.data());
  // snprintf returns the length the whole text would have had, so a result equal to size already
  // means the last character was cut off. Positions use nine significant digits, enough for a
  // float to read back as exactly the same value.
  return len < 0 || static_cast<size_t>(len) >= size ? -1 : len;
}

// Splits on spaces only, runs of them counting as one: "5  down 1 2" gives four words. The words
// are views into line and live only as long as its text.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    // Trailing spaces leave i and j both at the end of the line, which must not add an empty word.
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Parses s as one number with nothing left over: "12x", an empty word, a leading plus sign and an
// out-of-range value all fail. out may already have been changed when this returns false, as "12x"
// stores 12.
template <typename T>
bool Whole(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// SHA-256 over every regular file below contentDir, as lower-case hex. On failure it returns an
// empty string and sets error, if one was given.
std::string ContentHash(const std::string& contentDir, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::string();
  };
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) return fail("the content folder " + Quote(contentDir) + " is not a folder");
  std::vector<std::pair<std::string, fs::path>> files;
  for (fs::recursive_directory_iterator it(contentDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The path relative to the folder, with forward slashes, goes into the hash, so the same
    // content gives the same result wherever the folder lies.
    files.emplace_back(fs::relative(it->path(), contentDir, ec).generic_string(), it->path());
    if (ec) break;
  }
  if (ec) return fail("cannot list the content folder " + Quote(contentDir) + ": " + ec.message());
  // Directory iteration has no fixed order; without sorting, the same files could hash differently
  // from one machine to the next.
  std::sort(files.begin(), files.end());

  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return fail("no SHA-256 in libcrypto");
  std::vector<char> buf(1 << 16);
  for (const auto& [rel, path] : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read content file " + Quote(path.string()));
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail("cannot read content file " + Quote(path.string()) + ": " + ec.message());
    // Name and size, each closed by a NUL, mark where one file stops and the next starts. A
    // five-byte a.txt adds "a.txt", NUL, "5", NUL, then its bytes, so moving bytes from one file
    // to its neighbour changes the hash.
    const std::string head = rel + '\0' + std::to_string(size) + '\0';
    EVP_DigestUpdate(ctx.get(), head.data(), head.size());
    uintmax_t total = 0;
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      // The last read usually comes up short and sets the stream's fail state, yet its bytes
      // count, so gcount decides what is hashed.
      const std::streamsize got = in.gcount();
      if (got <= 0) break;
      EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(got));
      total += static_cast<uintmax_t>(got);
    }
    // A file that changed while it was read would hash as neither version.
    if (total != size) return fail("content file " + Quote(path.string()) + " changed while it was read");
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) return fail("SHA-256 failed");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // High half of the byte first: 0xA7 becomes "a7". The 32 bytes give the 64 characters
    // ParseRecording insists on.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// ---- writing ----

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::string& path, const RecordHeader& h, std::string& error) {
  // Ends a recording still open. This must come before the counters are reset, because Close
  // stamps its end line with the old frame number.
  Close();
  frames_ = lastFrame_ = 0;
  finished_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write the recording " + Quote(path);
    return false;
  }
  // Header lines go out in the order of kHeader in ParseRecording, each a name and one word. An
  // empty hash or ads mode would leave a one-word line, which the parser refuses.
  const std::string head = std::string(kFormatName) + " " + std::to_string(kFormatVersion) + "\n" +
                           "seed " + std::to_string(h.seed) + "\n" + "now " + h.now.ToIso() + "\n" +
                           "content " + h.contentHash + "\n";
  char rest[160];
  // Seventeen significant digits bring a double back exactly, which ApplyRecording relies on when
  // it compares frame times with !=.
  const int n = std::snprintf(rest, sizeof rest, "frame-time %.17g\nads %s\ndebug %d\n", h.frameTime,
                              h.ads.c_str(), h.debug ? 1 : 0);
  if (std::fwrite(head.data(), 1, head.size(), file_) != head.size() || n < 0 ||
      static_cast<size_t>(n) >= sizeof rest || std::fwrite(rest, 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n) ||
      std::fflush(file_) != 0) {
    error = "cannot write the recording " + Quote(path);
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

// Flushed line by line, so that what was recorded before the process is killed is already out of
// its buffer.
void InputRecorder::Line(const char* text, int length) {
  std::fwrite(text, 1, static_cast<size_t>(length), file_);
  std::fflush(file_);
}

// Writes an event that carries its own frame number. One that goes back in time or follows the
// ending is dropped, since ParseRecording would refuse the whole file for it.
void InputRecorder::Add(const RecordedEvent& e) {
  if (!file_ || finished_ || e.frame < lastFrame_) return;
  char buf[96];
  const int len = FormatInto(buf, sizeof buf, e.frame, e.kind, e.at, e.key, e.awaySeconds);
  if (len < 0) return;
  Line(buf, len);
  lastFrame_ = e.frame;
  frames_ = std::max(frames_, e.frame);  // Record and Close go on from here
  finished_ = IsLast(e.kind);
}

// Writes an event stamped with the current frame, frames_. Several events may share a frame; they
// keep the order of the calls.
void InputRecorder::Record(RecordKind kind, Vector2 at, std::string_view key, int64_t away) {
  if (!file_ || finished_) return;
  char buf[96];
  const int len = FormatInto(buf, sizeof buf, frames_, kind, at, key, away);
  if (len < 0) return;
  Line(buf, len);
  lastFrame_ = frames_;
  finished_ = IsLast(kind);
}

void InputRecorder::Close() {
  if (!file_) return;
  // Record needs the file open and finished_ unset, so the end line goes in before fclose. After a
  // recorded quit none is added.
  if (!finished_) Record(RecordKind::End);
  std::fclose(file_);
  file_ = nullptr;
}

// The same text as in the file, less its line break, hence len - 1; empty when the event does not
// fit the buffer.
std::string FormatEvent(const RecordedEvent& e) {
  char buf[96];
  const int len = FormatInto(buf, sizeof buf, e.frame, e.kind, e.at, e.key, e.awaySeconds);
  return len <= 0 ? std::string() : std::string(buf, static_cast<size_t>(len - 1));
}

// ---- reading ----

bool ParseRecording(std::string_view text, RecordHeader& header, std::vector<RecordedEvent>& events,
                    std::string& error) {
  // Both outputs are filled while reading, so after a failure they hold whatever came before the
  // bad line; use them only when this returns true.
  header = {};
  events.clear();
  static constexpr std::string_view kHeader[] = {"", "seed", "now", "content", "frame-time", "ads", "debug"};
  constexpr int kHeaderLines = 7;
  int lineNo = 0;
  uint64_t lastFrame = 0;
  bool finished = false;
  auto bad = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // The last line may lack its line break. A break at the very end of the text starts no further
    // line, but a blank line before it is an error.
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNo;
    // Accepts files whose lines end in CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> w = Words(line);
    if (lineNo == 1) {
      int version = 0;
      if (w.size() != 2 || w[0] != kFormatName || !Whole(w[1], version))
        return bad("not a recording: the first line should be \"" + std::string(kFormatName) + " " +
                   std::to_string(kFormatVersion) + "\"");
      if (version != kFormatVersion)
        return bad("recording version " + std::string(w[1]) + " is not known (this game reads " +
                   std::to_string(kFormatVersion) + ")");
      continue;
    }
    if (lineNo <= kHeaderLines) {
      const std::string_view want = kHeader[lineNo - 1];
      if (w.size() != 2 || w[0] != want) return bad("expected the header line \"" + std::string(want) + " ...\"");
      const std::string_view v = w[1];
      if (want == "seed") {
        if (!Whole(v, header.seed)) return bad("seed " + Quote(v) + " is not an integer in 0..2^64-1");
      } else if (want == "now") {
        std::string why;
        auto now = DateTime::ParseIso(v, &why);
        if (!now) return bad("now: " + why);
        header.now = *now;
      } else if (want == "content") {
        if (v.size() != 64 || v.find_first_not_of("0123456789abcdef") != std::string_view::npos)
          return bad("content " + Quote(v) + " is not a SHA-256 in lower-case hex");
        header.contentHash = v;
      } else if (want == "frame-time") {
        double s = 0;
        // from_chars also reads "nan", which would pass both comparisons, so the finite test is
        // needed.
        if (!Whole(v, s) || !std::isfinite(s) || s <= 0 || s > 1)
          return bad("frame-time " + Quote(v) + " is not seconds in (0, 1]");
        header.frameTime = s;
      } else if (want == "ads") {
        TestAdsMode mode;
        // mode only serves the check; the header keeps the word itself.
        if (!ParseTestAdsMode(v, &mode)) return bad("ads " + Quote(v) + " is not ready, slow, fail or off");
        header.ads = v;
      } else {
        if (v != "0" && v != "1") return bad("debug " + Quote(v) + " is not 0 or 1");
        header.debug = v == "1";
      }
      continue;
    }
    if (w.size() < 2) return bad("not an event: " + Quote(line));
    if (finished) return bad("nothing may follow a quit or an end");
    RecordedEvent e;
    if (!Whole(w[0], e.frame)) return bad("frame " + Quote(w[0]) + " is not a frame number");
    // Equal frames are fine, smaller ones are not: Feed walks the events once, front to back, and
    // counts on this order.
    if (e.frame < lastFrame)
      return bad("frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame));
    const std::string_view kind = w[1];
    // Counts the words after the frame and the kind: "12 down 540 960" has four, so args(2) holds.
    auto args = [&](size_t n) { return w.size() == n + 2; };
    if (kind == "down" || kind == "move" || kind == "up") {
      e.kind = kind == "down" ? RecordKind::Down : kind == "move" ? RecordKind::Move : RecordKind::Up;
      if (!args(2)) return bad(std::string(kind) + " wants X Y");
      float* out[] = {&e.at.x, &e.at.y};
      for (int i = 0; i < 2; ++i)
        if (!Whole(w[2 + i], *out[i]) || !std::isfinite(*out[i]) || std::fabs(*out[i]) > kMaxPosition)
          return bad(std::string(kind) + ": " + Quote(w[2 + i]) + " is not a position within +-1e6 px");
    } else if (kind == "key-down" || kind == "key-up") {
      e.kind = kind == "key-down" ? RecordKind::KeyDown : RecordKind::KeyUp;
      if (!args(1)) return bad(std::string(kind) + " wants a key name");
      // Only the canonical spelling passes; another name that CanonicalKey would translate is
      // refused.
      if (CanonicalKey(w[2]) != w[2]) return bad(Quote(w[2]) + " is not a key name");
      e.key = w[2];
    } else if (kind == "restart") {
      e.kind = RecordKind::Restart;
      if (!args(1)) return bad("restart wants the seconds away");
      if (!Whole(w[2], e.awaySeconds) || e.awaySeconds < 0 || e.awaySeconds > kMaxAwaySeconds)
        return bad("restart: " + Quote(w[2]) + " is not seconds in 0.." + std::to_string(kMaxAwaySeconds));
    } else if (kind == "pause" || kind == "resume" || kind == "quit" || kind == "end") {
      e.kind = kind == "pause"    ? RecordKind::Pause
               : kind == "resume" ? RecordKind::Resume
               : kind == "quit"   ? RecordKind::Quit
                                  : RecordKind::End;
      if (!args(0)) return bad(std::string(kind) + " takes nothing after it");
    } else {
      return bad("unknown event " + Quote(kind));
    }
    lastFrame = e.frame;
    finished = IsLast(e.kind);
    events.push_back(std::move(e));
  }
  if (lineNo < kHeaderLines) {
    ++lineNo;
    return bad(lineNo == 1 ? "the file is empty" : "the header ends early: expected \"" +
                                                       std::string(kHeader[lineNo - 1]) + " ...\"");
  }
  return true;
}

bool ReadRecording(const std::string& path, RecordHeader& header, std::vector<RecordedEvent>& events,
                   std::string& error) {
  // On some systems a folder can be opened as a stream and fails only when read, so it is ruled
  // out first for a clear message.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot read the recording " + Quote(path) + ": it is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the recording " + Quote(path);
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  return ParseRecording(all.str(), header, events, error);
}

// ---- playing back ----

RecordHeader HeaderFor(const Options& o, const std::string& contentHash, const std::string& adsMode) {
  // Without a seed or a time in o the header would say 0 or a default date, so FillForRecording
  // has to run first when recording.
  RecordHeader h;
  h.seed = o.seed.value_or(0);
  h.now = o.now.value_or(DateTime{});
  h.contentHash = contentHash;
  h.frameTime = o.frameTime;
  // "off" stands in for an empty mode, because the header line must have a word the parser knows.
  h.ads = adsMode.empty() ? "off" : adsMode;
  h.debug = o.debug;
  return h;
}

void FillForRecording(Options& o) {
  if (!o.seed) {
    uint64_t seed = 0;
    try {
      std::random_device rd;
      // Two draws make the two 32-bit halves of the seed. random_device may throw where it has no
      // source, and the clock then serves instead.
      seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    } catch (const std::exception&) {
      seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    o.seed = seed;
  }
  if (!o.now) o.now = Clock::SystemLocalNow();
}

// Takes the recording's settings into o. An option given with a different value is an error; one
// left out is filled in. All checks come before the first assignment, so a clash leaves o as it
// was.
bool ApplyRecording(const RecordHeader& h, Options& o, std::string& error) {
  auto clash = [&](const std::string& option, const std::string& given, const std::string& recorded) {
    error = option + " " + given + " contradicts the recording, which has " + recorded;
    return false;
  };
  if (o.seed && *o.seed != h.seed) return clash("--seed", std::to_string(*o.seed), std::to_string(h.seed));
  if (o.now && *o.now != h.now) return clash("--now", o.now->ToIso(), h.now.ToIso());
  if (o.frameTimeGiven && o.frameTime != h.frameTime) {
    char given[40], recorded[40];
    std::snprintf(given, sizeof given, "%.17g", o.frameTime);
    std::snprintf(recorded, sizeof recorded, "%.17g", h.frameTime);
    return clash("--frame-time", given, recorded);
  }
  if (o.ads && *o.ads != h.ads) return clash("--ads", *o.ads, h.ads);
  // debug is a plain flag, so off cannot be told from not given: only on against a recording
  // without it clashes, and a recording with it switches it on.
  if (o.debug && !h.debug) return clash("--debug", "(on)", "debug off");
  o.seed = h.seed;
  o.now = h.now;
  o.frameTime = h.frameTime;
  o.ads = h.ads;
  o.debug = h.debug;
  return true;
}

ReplayPlayer::ReplayPlayer(const std::vector<RecordedEvent>& events, double frameTime)
    : events_(events), frameTime_(static_cast<float>(frameTime)) {}

// Counts over the whole recording, however far playback has come.
int ReplayPlayer::Restarts() const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                        [](const RecordedEvent& e) { return e.kind == RecordKind::Restart; }));
}

// Hands over all events due by frames_ and says what the caller does next: run a frame, restart,
// quit or stop. With "3 down" and "3 up", both reach the session before the one Step::Frame.
ReplayPlayer::Step ReplayPlayer::Feed(Session& session) {
  bool begun = false;
  auto begin = [&] {
    // Input's frame must begin before the first event is fed and only once per call, or a second
    // BeginFrame would come between events of one frame.
    if (!begun) Input::BeginFrame(frameTime_);
    begun = true;
  };
  for (; next_ < events_.size() && events_[next_].frame <= frames_; ++next_) {
    const RecordedEvent& e = events_[next_];
    switch (e.kind) {
      case RecordKind::Down: begin(); session.FeedPointerDown(e.at); break;
      case RecordKind::Move: begin(); session.FeedPointerMove(e.at); break;
      case RecordKind::Up: begin(); session.FeedPointerUp(e.at); break;
      case RecordKind::KeyDown:
        begin();
        // The host's own keys never reach the game's input: they were answered by the host.
        if (!session.HostKey(e.key)) session.FeedKeyDown(e.key);
        break;
      case RecordKind::KeyUp: begin(); session.FeedKeyUp(e.key); break;
      // Pause and resume go to the session without beginning an input frame, so a recording cut
      // off right after one ends without running another.
      case RecordKind::Pause: session.FocusLost(); break;
      case RecordKind::Resume: session.FocusGained(); break;
      case RecordKind::Restart:
        away_ = e.awaySeconds;
        // Returning skips the loop's own ++next_; without this step the next Feed would meet the
        // same restart again. Later events of that frame are then still due.
        ++next_;
        return Step::Restart;
      case RecordKind::Quit: ++next_; return Step::Quit;
      case RecordKind::End: ++next_; return Step::End;
    }
  }
  // A recording cut off by a kill: the frame its last input went into still ran.
  if (next_ >= events_.size() && !begun) return Step::End;
  // A frame without events still needs its input frame begun; after events this does nothing.
  begin();
  return Step::Frame;
}

}  // namespace ff::host
