// Recordings of play: the file's round trip and its refusals, the content hash, and the session
// writing down what it is fed, across a restart.
#include "host/replay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/session.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "tests/support/alloc_count.h"
#include "tests/support/temp_dir.h"

namespace ff::host {
namespace {

// Writes recordings, reads them back and plays them, comparing exact text, error lines or float
// bits at the end of each path. The first tests drive InputRecorder and the parser directly, and
// the hash test builds small folder trees. The RecordingSession fixture hangs one recorder on a
// Session, feeds it input and reads the file afterwards. Within a frame, Input::BeginFrame comes
// first, then the feeds, then Session::Frame, which moves on the frame number that later events
// are stamped with. The option tests run no session. Log, Input, Clock and Audio are process-wide,
// so what one test sets there can be seen by the next.
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Makes the parent folders first, so a path such as "sub/b.json" needs no setup. Opening
// truncates, so writing to an existing file replaces its bytes, which the hash test uses to change
// a file. The stream closes on return, before anyone reads the path.
void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary);
  f << text;
}

RecordHeader SomeHeader() {
  RecordHeader h;
  h.seed = 18446744073709551615ull;  // the largest: written and read without loss
  // Make returns an optional, dereferenced here without a check, so the date has to be a real one.
  h.now = *DateTime::Make(2026, 12, 20, 10, 0, 0);
  // Sixty-four lower-case hex digits, the only shape the parser takes: the refusal table turns
  // down both a short hash and one of upper-case letters.
  h.contentHash = std::string(64, 'a');
  h.frameTime = 1.0 / 60.0;
  h.ads = "slow";
  h.debug = true;
  return h;
}

const char* kHead =
    "fleetforge-recording 1\nseed 7\nnow 2026-12-20T10:00:00\n"
    "content 3dbe5cb0a20908064d19d875594c5542e127a5e943c587a2160837fb50f067d3\n"
    "frame-time 0.016666666666666666\nads off\ndebug 0\n";

TEST(Recording, EveryKindOfLineComesBackExactly) {
  test::TempDir dir;
  const std::string path = dir.File("play.rec");
  const RecordHeader h = SomeHeader();
  // Positions no short decimal form holds, the float extremes, the host's keys and every kind.
  const float third = 1.0f / 3.0f;
  // Frames never decrease, since Add leaves out an event behind the last frame written; several
  // events on one frame are fine. The quit has to be last, because nothing is written after it,
  // and it carries the largest 64-bit frame number.
  const std::vector<RecordedEvent> events = {
      {0, RecordKind::Down, {third, 1919.99988f}, "", 0},
      {0, RecordKind::Move, {-12.5f, std::numeric_limits<float>::denorm_min()}, "", 0},
      {3, RecordKind::Move, {1e-7f, 999999.94f}, "", 0},
      {3, RecordKind::Up, {540.00006f, -0.0f}, "", 0},
      {4, RecordKind::KeyDown, {}, "Escape", 0},
      {5, RecordKind::KeyUp, {}, "Escape", 0},
      {5, RecordKind::KeyDown, {}, "M", 0},
      {9, RecordKind::Pause, {}, "", 0},
      {9, RecordKind::Resume, {}, "", 0},
      {12, RecordKind::Restart, {}, "", 3600},
      {12, RecordKind::Restart, {}, "", 0},
      {40, RecordKind::Restart, {}, "", kMaxAwaySeconds},
      {18446744073709551615ull, RecordKind::Quit, {}, "", 0},
  };
  {
    // The recorder goes out of scope before the file is read. As the list ends in a quit, no end
    // line is added, and the count read back equals the count put in.
    InputRecorder rec;
    std::string error;
    ASSERT_TRUE(rec.Open(path, h, error)) << error;
    for (const auto& e : events) rec.Add(e);
  }
  RecordHeader back;
  std::vector<RecordedEvent> read;
  std::string error;
  ASSERT_TRUE(ReadRecording(path, back, read, error)) << error << "\n" << ReadText(path);
  EXPECT_EQ(back.seed, h.seed);
  EXPECT_EQ(back.now, h.now);
  EXPECT_EQ(back.contentHash, h.contentHash);
  EXPECT_EQ(std::bit_cast<uint64_t>(back.frameTime), std::bit_cast<uint64_t>(h.frameTime)) << "to the last bit";
  EXPECT_EQ(back.ads, "slow");
  EXPECT_TRUE(back.debug);
  ASSERT_EQ(read.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(FormatEvent(events[i]));
    EXPECT_EQ(read[i].frame, events[i].frame);
    EXPECT_EQ(read[i].kind, events[i].kind);
    // Compared by bits because -0.0f == 0.0f holds: an ordinary comparison would not notice the
    // lost sign of the second Up's y.
    EXPECT_EQ(std::bit_cast<uint32_t>(read[i].at.x), std::bit_cast<uint32_t>(events[i].at.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(read[i].at.y), std::bit_cast<uint32_t>(events[i].at.y));
    EXPECT_EQ(read[i].key, events[i].key);
    EXPECT_EQ(read[i].awaySeconds, events[i].awaySeconds);
  }
  // The other frame times a session may use, exactly.
  for (double ft : {0.1, 1.0 / 3.0, 1.0, 1e-9}) {
    RecordHeader other = h;
    other.frameTime = ft;
    InputRecorder rec;
    // The same path is opened again each time round, so Open has to start the file afresh;
    // otherwise the read below would meet the first header instead of this one.
    ASSERT_TRUE(rec.Open(path, other, error)) << error;
    rec.Close();
    ASSERT_TRUE(ReadRecording(path, back, read, error)) << error;
    EXPECT_EQ(std::bit_cast<uint64_t>(back.frameTime), std::bit_cast<uint64_t>(ft)) << ft;
  }
}

TEST(Recording, TheFileReadsAsDocumented) {
  test::TempDir dir;
  const std::string path = dir.File("play.rec");
  RecordHeader h = SomeHeader();
  // These four changes turn SomeHeader into exactly the values spelled out in kHead; the date and
  // frame time already agree.
  h.seed = 7;
  h.debug = false;
  h.ads = "off";
  h.contentHash = "3dbe5cb0a20908064d19d875594c5542e127a5e943c587a2160837fb50f067d3";
  InputRecorder rec;
  std::string error;
  ASSERT_TRUE(rec.Open(path, h, error)) << error;
  rec.Add({2, RecordKind::Down, {540, 1500.5f}, "", 0});
  rec.Add({2, RecordKind::KeyDown, {}, "Left", 0});
  rec.Add({80, RecordKind::Restart, {}, "", 3600});
  rec.Close();
  EXPECT_EQ(ReadText(path), std::string(kHead) + "2 down 540 1500.5\n2 key-down Left\n80 restart 3600\n80 end\n")
      << "Close ends a recording that has no quit with an end at the last frame written";
}

// The file is read while the recorder still has it open, which only works if each line reaches the
// disk as it is recorded. Record stamps the recorder's own frame count, whereas Add takes the
// frame from the event.
TEST(Recording, TheRecorderWritesEachLineAtOnceAndNothingAfterTheLast) {
  test::TempDir dir;
  const std::string path = dir.File("play.rec");
  InputRecorder rec;
  std::string error;
  ASSERT_TRUE(rec.Open(path, SomeHeader(), error)) << error;
  // The header's length serves as an offset, so the checks below compare the event lines alone.
  const size_t header = ReadText(path).size();
  EXPECT_GT(header, 0u) << "the header is on disk before the first frame";
  rec.Record(RecordKind::Down, {1, 2});
  EXPECT_EQ(ReadText(path).substr(header), "0 down 1 2\n") << "a kill now loses nothing";
  // Two finished frames take the count from 0 to 2, so the next Record writes frame 2 although
  // frame 1 left no line.
  rec.FrameDone();
  rec.FrameDone();
  rec.Record(RecordKind::Up, {1, 2});
  rec.Add({1, RecordKind::Move, {5, 5}, "", 0});  // behind the last frame written: left out
  // A quit finishes the recording: the press, the explicit end and the end that Close would
  // otherwise write are all dropped, and "2 quit" stays the last line.
  rec.Record(RecordKind::Quit);
  EXPECT_TRUE(rec.Finished());
  rec.Record(RecordKind::Down, {3, 4});
  rec.Add({9, RecordKind::End, {}, "", 0});
  rec.Close();
  EXPECT_EQ(ReadText(path).substr(header), "0 down 1 2\n2 up 1 2\n2 quit\n");
  // Open does not create missing folders; it fails, and its error names the path.
  EXPECT_FALSE(rec.Open(dir.File("no/such/folder/x.rec"), SomeHeader(), error));
  EXPECT_NE(error.find("no/such/folder/x.rec"), std::string::npos) << error;
}

TEST(Recording, ABadFileIsRefusedNamingTheLine) {
  struct Case {
    const char* why;
    std::string text;
    int line;
    const char* says;
  };
  const std::string h = kHead;  // seven lines
  auto without = [&](const char* line) {
    std::string t = h;
    t.erase(t.find(line), std::strlen(line));
    return t;
  };
  auto replaced = [&](const char* from, const char* to) {
    std::string t = h;
    t.replace(t.find(from), std::strlen(from), to);
    return t;
  };
  const Case cases[] = {
      {"an empty file", "", 1, "empty"},
      {"another format", "fleetforge-save 1\n", 1, "not a recording"},
      {"a later version", "fleetforge-recording 2\n", 1, "version 2"},
      {"no version", "fleetforge-recording\n", 1, "not a recording"},
      {"the header cut short", "fleetforge-recording 1\nseed 7\nnow 2026-12-20T10:00:00\n", 4, "content"},
      {"a header line missing", without("seed 7\n"), 2, "seed"},
      {"a header line missing in the middle", without("ads off\n"), 6, "ads"},
      {"a seed out of range", "fleetforge-recording 1\nseed 18446744073709551616\n", 2, "seed"},
      {"a negative seed", "fleetforge-recording 1\nseed -1\n", 2, "seed"},
      {"a date that is none", "fleetforge-recording 1\nseed 7\nnow 2026-02-30T10:00:00\n", 3, "now"},
      {"a short hash", "fleetforge-recording 1\nseed 7\nnow 2026-12-20T10:00:00\ncontent abc\n", 4, "SHA-256"},
      {"an upper-case hash",
       "fleetforge-recording 1\nseed 7\nnow 2026-12-20T10:00:00\ncontent " + std::string(64, 'A') + "\n", 4,
       "SHA-256"},
      {"a frame time of 0", replaced("frame-time 0.016666666666666666", "frame-time 0"), 5, "frame-time"},
      {"a frame time over a second", replaced("frame-time 0.016666666666666666", "frame-time 1.5"), 5, "frame-time"},
      {"a frame time that is no number", replaced("frame-time 0.016666666666666666", "frame-time 1/60"), 5,
       "frame-time"},
      {"an ads mode that is none", replaced("ads off", "ads sometimes"), 6, "ads"},
      {"debug as a word", replaced("debug 0", "debug yes"), 7, "debug"},
      {"a header line twice", replaced("now 2026", "seed 7\nnow 2026"), 3, "now"},
      {"an unknown line", h + "0 down 1 2\n3 jump 1 2\n", 9, "unknown event \"jump\""},
      {"a blank line", h + "0 down 1 2\n\n1 up 1 2\n", 9, "not an event"},
      {"frames going backwards", h + "5 down 1 2\n4 up 1 2\n", 9, "frame 4 comes after frame 5"},
      {"a frame that is no number", h + "x down 1 2\n", 8, "frame"},
      {"a negative frame", h + "-1 down 1 2\n", 8, "frame"},
      {"a frame past 2^64", h + "18446744073709551616 quit\n", 8, "frame"},
      {"a position missing", h + "0 down 1\n", 8, "X Y"},
      {"a position too far", h + "0 move 1 2e6\n", 8, "position"},
      {"a position not a number", h + "0 move 1 nan\n", 8, "position"},
      {"an infinite position", h + "0 up inf 2\n", 8, "position"},
      {"a key that is none", h + "0 key-down Shift\n", 8, "not a key name"},
      {"a key in the wrong case", h + "0 key-down escape\n", 8, "not a key name"},
      {"a key missing", h + "0 key-up\n", 8, "key name"},
      {"a restart with no time", h + "0 restart\n", 8, "seconds away"},
      {"a restart back in time", h + "0 restart -5\n", 8, "restart"},
      {"a restart beyond a century", h + "0 restart 9999999999999\n", 8, "restart"},
      {"a quit with more", h + "0 quit now\n", 8, "quit takes nothing"},
      {"a line after the quit", h + "0 quit\n1 down 1 2\n", 9, "nothing may follow"},
      {"a line after the end", h + "4 end\n4 end\n", 9, "nothing may follow"},
  };
  for (const Case& c : cases) {
    RecordHeader header;
    std::vector<RecordedEvent> events;
    std::string error;
    EXPECT_FALSE(ParseRecording(c.text, header, events, error)) << c.why;
    // rfind with position 0 can match only at the very start, so the error has to begin with "line
    // N: " and not merely contain it.
    EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << c.why << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.why << ": " << error;
  }
  // What is fine: a file cut off by a kill (no last line), Windows line ends, a missing final
  // line break, a restart's events going on at its frame.
  for (const std::string& ok : {h, h + "0 down 1 2\n3 move 4 5\n", h + "0 down 1 2\r\n1 quit\r\n", h + "2 quit",
                                h + "5 restart 60\n5 down 1 2\n6 end\n"}) {
    RecordHeader header;
    std::vector<RecordedEvent> events;
    std::string error;
    EXPECT_TRUE(ParseRecording(ok, header, events, error)) << ok << "\n" << error;
  }
  test::TempDir dir;
  RecordHeader header;
  std::vector<RecordedEvent> events;
  std::string error;
  // Failures of the path itself have no line to name: a missing file is reported by its name, and
  // a folder given as a recording is called a folder.
  EXPECT_FALSE(ReadRecording(dir.File("none.rec"), header, events, error));
  EXPECT_NE(error.find("none.rec"), std::string::npos) << error;
  EXPECT_FALSE(ReadRecording(dir.path().string(), header, events, error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

TEST(ContentHash, EveryFileByPathAndBytes) {
  test::TempDir dir;
  const auto root = dir.path() / "content";
  // Written in the reverse of path order, while the expected hash takes a.txt first, so the order
  // of creation must not count.
  WriteText(root / "sub/b.json", "{}\n");
  WriteText(root / "a.txt", "hi");
  std::string error;
  // SHA-256 of "a.txt\0" "2\0" "hi" "sub/b.json\0" "3\0" "{}\n", the documented layout.
  EXPECT_EQ(ContentHash(root.string(), &error), "b630b4cbfcdd5b2343284dfbf548b51277b9ebfd404228c526e7ef2ef536c7b0")
      << error;
  const std::string base = ContentHash(root.string());
  struct Change {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each works only on
    // the folder it is handed.
    void (*apply)(const std::filesystem::path&);
  };
  const Change changes[] = {
      {"one byte of a file", [](const std::filesystem::path& r) { WriteText(r / "a.txt", "ho"); }},
      {"a file renamed", [](const std::filesystem::path& r) { std::filesystem::rename(r / "a.txt", r / "c.txt"); }},
      {"a file moved into a folder",
       [](const std::filesystem::path& r) { std::filesystem::rename(r / "a.txt", r / "sub/a.txt"); }},
      {"an empty file added", [](const std::filesystem::path& r) { WriteText(r / "sub/empty", ""); }},
      {"bytes moved from one file to the next",
       [](const std::filesystem::path& r) {
         // Both trees join to the same bytes, "hi" + "{}\n" and "hi{" + "}\n". The hash can tell
         // them apart only because each file's path and size go in with its contents: sizes 2 and
         // 3 become 3 and 2.
         WriteText(r / "a.txt", "hi{");
         WriteText(r / "sub/b.json", "}\n");
       }},
  };
  for (const Change& c : changes) {
    test::TempDir other;
    // Each change gets a new copy, so changes don't pile up and root keeps the base hash. The copy
    // lies under another temporary folder, so a hash that took in the full path would fail the
    // comparison before the change.
    const auto copy = other.path() / "content";
    std::filesystem::copy(root, copy, std::filesystem::copy_options::recursive);
    EXPECT_EQ(ContentHash(copy.string()), base) << "a copy elsewhere hashes the same";
    c.apply(copy);
    EXPECT_NE(ContentHash(copy.string()), base) << c.what;
  }
  // Folders add nothing by themselves.
  std::filesystem::create_directories(root / "empty/deeper");
  EXPECT_EQ(ContentHash(root.string()), base);
  // A folder that can't be read gives an empty string, distinct from the 64 digits of a real hash,
  // and the reason goes to the error argument, which callers may leave out.
  EXPECT_EQ(ContentHash(dir.File("none"), &error), "");
  EXPECT_NE(error.find("none"), std::string::npos) << error;
  // The shipped content hashes to one value, the same each time.
  const std::string shipped = std::string(FF_SOURCE_DIR) + "/content";
  EXPECT_EQ(ContentHash(shipped).size(), 64u);
  EXPECT_EQ(ContentHash(shipped), ContentHash(shipped));
}

// ---- the session writing down what it is fed ----

class RecordingSession : public ::testing::Test {
 protected:
  // Fixes seed, clock and frame time so that the frame numbers and times in the tests can be
  // worked out by hand. The recorder is opened here, before any session exists, with a header made
  // from the same options. The ASSERT keeps the test body from running if the file can't be
  // opened.
  void SetUp() override {
    Log::SetStderr(false);
    path_ = dir_.File("play.rec");
    o_.headless = true;
    o_.dataDir = (dir_.path() / "data").string();
    o_.seed = 11;
    o_.now = DateTime::Make(2026, 12, 20, 10, 0, 0);
    // A quarter has an exact binary form, so adding frames brings no rounding: nine of them are
    // 2.25 seconds precisely.
    o_.frameTime = 0.25;
    o_.record = path_;
    std::string error;
    ASSERT_TRUE(recorder_.Open(path_, HeaderFor(o_, std::string(64, '0'), "off"), error)) << error;
  }
  void TearDown() override { Log::SetStderr(true); }

  // Parses the file as it stands on disk, so it also works while recorder_ is open. A parse
  // failure is reported along with the whole file text, and the test carries on with whatever was
  // read.
  std::vector<RecordedEvent> Events() {
    RecordHeader h;
    std::vector<RecordedEvent> events;
    std::string error;
    EXPECT_TRUE(ReadRecording(path_, h, events, error)) << error << "\n" << ReadText(path_);
    return events;
  }
  // The recorder is attached before Start and only by pointer, so it must outlive the session; as
  // a fixture member it outlives the test body's locals. EXPECT is used since ASSERT can't be used
  // in a function that returns a value.
  std::unique_ptr<Session> Start(const Options& o) {
    auto s = std::make_unique<Session>();
    s->SetRecorder(&recorder_);
    std::string error;
    EXPECT_TRUE(s->Start(o, {}, error)) << error;
    return s;
  }
  // One frame with no input. A test that feeds events calls BeginFrame itself and puts the feeds
  // between the two steps.
  void Frame(Session& s) {
    Input::BeginFrame(static_cast<float>(o_.frameTime));
    s.Frame(static_cast<float>(o_.frameTime));
  }

  // Declared first and so destroyed last: the folder outlasts the recorder that has a file open in
  // it.
  test::TempDir dir_;
  std::string path_;
  Options o_;
  InputRecorder recorder_;
};

// An event carries the number of frames finished before it. The first feeds come at frame 0, the
// plain Frame call is frame 1, the release and keys fall in frame 2, the focus changes and key-up
// in frame 3, and the quit after four frames is written as 4.
TEST_F(RecordingSession, WhatTheHostFeedsIsWrittenAtItsFrame) {
  auto s = Start(o_);
  Input::BeginFrame(0.25f);
  s->FeedPointerDown({10, 20});
  s->FeedPointerMove({11, 21});
  s->Frame(0.25f);
  EXPECT_TRUE(Input::GetPointer()) << "the feeds reach the game's input too";
  Frame(*s);
  Input::BeginFrame(0.25f);
  s->FeedPointerUp({12, 22});
  s->FeedKeyDown("Left");
  // The return value says whether the host owns the key. M is taken and written as an ordinary
  // key-down line; Q is turned down and leaves no line.
  EXPECT_TRUE(s->HostKey("M"));
  EXPECT_FALSE(s->HostKey("Q")) << "not the host's: the host feeds it to the game, or not at all";
  s->Frame(0.25f);
  // Focus changes arrive between frames, before the next BeginFrame, and are stamped with the
  // frame about to run.
  s->FocusLost();
  s->FocusGained();
  Input::BeginFrame(0.25f);
  s->FeedKeyUp("Left");
  s->Frame(0.25f);
  s->Quit();
  s->FeedPointerDown({1, 1});  // after the quit: not the session's any more
  s.reset();
  recorder_.Close();
  std::vector<std::string> lines;
  for (const auto& e : Events()) lines.push_back(FormatEvent(e));
  EXPECT_EQ(lines, (std::vector<std::string>{"0 down 10 20", "0 move 11 21", "2 up 12 22", "2 key-down Left",
                                             "2 key-down M", "3 pause", "3 resume", "3 key-up Left", "4 quit"}));
}

TEST_F(RecordingSession, ASessionThatGoesWithoutAQuitEndsTheRecording) {
  auto s = Start(o_);
  Frame(*s);
  Frame(*s);
  // recorder_ has not been closed at this point, so the end line read below comes from the
  // session's destruction, not from Close.
  s.reset();
  const auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(FormatEvent(events[0]), "2 end") << "no quit hooks ran: the replay must not run them either";
}

TEST_F(RecordingSession, ARestartIsWrittenAndTheNextSessionGoesOnCounting) {
  auto s = Start(o_);
  for (int i = 0; i < 9; ++i) Frame(*s);  // 2.25 s: the clock reads 10:00:02
  EXPECT_EQ(Clock::Now(), *DateTime::Make(2026, 12, 20, 10, 0, 2));
  std::string error;
  // The old session is handed over and s gets its successor. The new session's own frame count
  // starts at 0, but the recorder's goes on, so the press in its first frame is written as frame 9
  // and the quit after it as 10.
  s = RestartSession(std::move(s), {}, 3600, error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(Clock::Now(), *DateTime::Make(2026, 12, 20, 11, 0, 2)) << "the old session's now, an hour on";
  EXPECT_EQ(s->options().seed, 12u) << "the next seed up";
  EXPECT_EQ(s->options().dataDir, o_.dataDir);
  EXPECT_EQ(s->recorder(), &recorder_);
  EXPECT_EQ(s->frames(), 0u) << "a new session";
  Input::BeginFrame(0.25f);
  s->FeedPointerDown({5, 5});
  s->Frame(0.25f);
  s->Quit();
  s.reset();
  std::vector<std::string> lines;
  for (const auto& e : Events()) lines.push_back(FormatEvent(e));
  EXPECT_EQ(lines, (std::vector<std::string>{"9 restart 3600", "9 down 5 5", "10 quit"}))
      << "a restart is an orderly quit of its own, with no quit line";
}

TEST_F(RecordingSession, AReplayFeedsEachEventIntoItsFrameAndEndsAsRecorded) {
  // The fixture's options are switched from recording to replaying, and the session below gets no
  // recorder. The events come from the text parsed here.
  o_.record.clear();
  o_.replay = path_;
  const std::string h = kHead;
  RecordHeader header;
  std::vector<RecordedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseRecording(h + "1 down 100 200\n1 move 110 200\n3 up 120 200\n3 key-down M\n4 pause\n4 resume\n"
                                 "6 restart 60\n6 key-down Left\n7 quit\n",
                             header, events, error))
      << error;
  // The step is the fixture's 0.25, not the 1/60 in the parsed header. Restarts is known from the
  // event list before anything has been fed.
  ReplayPlayer replay(events, o_.frameTime);
  EXPECT_EQ(replay.Restarts(), 1);
  auto s = std::make_unique<Session>();
  ASSERT_TRUE(s->Start(o_, {}, error)) << error;
  // The input state of one frame, caught after the events went in and before the session ran.
  struct Seen {
    bool down, held, up, left;
  };
  std::vector<Seen> seen;
  std::vector<ReplayPlayer::Step> steps;
  // The protocol a replay loop has to follow: Feed hands over the events that are due and says
  // what comes next. A Frame step is run and then confirmed with FrameDone, which moves the replay
  // on. A Restart swaps the session and feeds again at the same frame. Anything else ends the
  // loop.
  for (;;) {
    const ReplayPlayer::Step step = replay.Feed(*s);
    steps.push_back(step);
    if (step == ReplayPlayer::Step::Frame) {
      // The loop never calls BeginFrame, so Feed has to do it. That is why frame 2 shows the
      // pointer held but no longer newly pressed.
      seen.push_back({Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp(), Input::GetKey("Left")});
      s->Frame(replay.frameTime());
      replay.FrameDone();
    } else if (step == ReplayPlayer::Step::Restart) {
      EXPECT_EQ(replay.awaySeconds(), 60);
      // No FrameDone here, as a restart is not a frame: the next Feed gives the new session the
      // Left key, also recorded at frame 6.
      s = RestartSession(std::move(s), {}, replay.awaySeconds(), error);
      ASSERT_TRUE(s) << error;
    } else {
      // Only a recorded quit runs the session's Quit; a recording that ends any other way leaves
      // the session without it.
      if (step == ReplayPlayer::Step::Quit) s->Quit();
      break;
    }
  }
  using St = ReplayPlayer::Step;
  // Six frames, 0 to 5, come before the restart at frame 6, then frame 6 itself runs, and the quit
  // falls due at 7. Seven of the nine steps are frames, hence seven entries in seen.
  EXPECT_EQ(steps, (std::vector<St>{St::Frame, St::Frame, St::Frame, St::Frame, St::Frame, St::Frame, St::Restart,
                                    St::Frame, St::Quit}));
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_FALSE(seen[0].held);
  EXPECT_TRUE(seen[1].down && seen[1].held) << "frame 1 got the press";
  EXPECT_TRUE(seen[2].held && !seen[2].down);
  EXPECT_TRUE(seen[3].up) << "frame 3 got the release";
  EXPECT_FALSE(seen[4].held);
  EXPECT_TRUE(seen[6].left) << "the first frame after the restart got the key";
  EXPECT_EQ(replay.frames(), 7u);
  // M is the host's key: it toggled the mute (and saved it) rather than reaching the game.
  EXPECT_TRUE(Audio::Muted());
}

TEST_F(RecordingSession, ARecordingCutOffByAKillStopsAfterItsLastInput) {
  RecordHeader header;
  std::vector<RecordedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseRecording(std::string(kHead) + "2 down 1 1\n", header, events, error)) << error;
  ReplayPlayer replay(events, 0.25);
  Session s;
  o_.record.clear();
  ASSERT_TRUE(s.Start(o_, {}, error)) << error;
  int frames = 0;
  // With no closing line, the last event decides the length: Feed answers Frame for 0, 1 and 2,
  // then something else, which stops the loop.
  while (replay.Feed(s) == ReplayPlayer::Step::Frame) {
    s.Frame(0.25f);
    replay.FrameDone();
    ++frames;
  }
  EXPECT_EQ(frames, 3) << "frames 0 and 1, and frame 2 that the press went into";
}

TEST_F(RecordingSession, RecordingAFrameAllocatesNothing) {
  auto s = Start(o_);
  // The plain frame and the press after it run before the counters are read, so one-time
  // allocations are not charged to the loop.
  Frame(*s);  // the file's buffer, once
  Input::BeginFrame(0.25f);
  s->FeedPointerDown({1, 1});
  s->Frame(0.25f);
  const long before = fftest::AllocationCount(), mallocsBefore = fftest::MallocCount();
  for (int i = 0; i < 1000; ++i) {
    Input::BeginFrame(0.25f);
    // The factor 0.37 gives fractional positions that change every frame, so number formatting is
    // exercised as well as the write itself.
    s->FeedPointerMove({static_cast<float>(i) * 0.37f, 1919.5f});
    s->FeedKeyDown("Right");
    s->FeedKeyUp("Right");
    s->Frame(0.25f);
  }
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  // The malloc figure means something only where malloc is counted; elsewhere just the allocation
  // count is checked.
  if (fftest::MallocCounted()) {
    EXPECT_EQ(fftest::MallocCount() - mallocsBefore, 0);
  }
  s->Quit();
  s.reset();
  EXPECT_EQ(Events().size(), 3002u) << "a press, 1000 frames of three lines, the quit";
}

// ---- the command line of a recording and of a replay ----

TEST(RecordingOptions, RecordAndReplayTakeAFileAndAReplayTakesNoOtherInput) {
  Options o;
  std::string error;
  // The value may follow as the next argument, as here, or after an equals sign, as with --replay
  // below.
  ASSERT_TRUE(ParseOptions({"--record", "a.rec", "--headless"}, o, error)) << error;
  EXPECT_EQ(o.record, "a.rec");
  o = {};
  ASSERT_TRUE(ParseOptions({"--replay=a.rec"}, o, error)) << error;
  EXPECT_EQ(o.replay, "a.rec");
  EXPECT_FALSE(o.headless) << "a replay plays in the window unless told otherwise";
  struct Bad {
    std::vector<std::string_view> args;
    const char* says;
  };
  // The first two rows lack a usable value. The others pair --replay with an option that would
  // record, feed input or set the length itself, and the error has to name that other option.
  const Bad bad[] = {
      {{"--record"}, "--record needs a value"},
      {{"--replay="}, "--replay wants a file"},
      {{"--replay", "a.rec", "--record", "b.rec"}, "--record"},
      {{"--replay", "a.rec", "--script", "s.txt"}, "--script"},
      {{"--replay", "a.rec", "--frames", "10"}, "--frames"},
      {{"--replay", "a.rec", "--tap", "buyButton"}, "--tap"},
  };
  for (const Bad& b : bad) {
    // Options and error are cleared for each row, so nothing left by the previous parse can cause
    // or satisfy the result.
    o = {};
    error.clear();
    EXPECT_FALSE(ParseOptions(b.args, o, error)) << b.says;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
  for (const char* option : {"--record", "--replay"}) EXPECT_NE(std::string(Usage()).find(option), std::string::npos);
}

TEST(RecordingOptions, TheFileSetsTheRunAndTheCommandLineMayOnlyAgree) {
  RecordHeader h = SomeHeader();
  h.seed = 7;
  h.debug = false;
  {
    // Options the user left alone take every value from the header.
    Options o;
    std::string error;
    ASSERT_TRUE(ApplyRecording(h, o, error)) << error;
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.now, h.now);
    EXPECT_EQ(o.frameTime, h.frameTime);
    EXPECT_EQ(o.ads, "slow");
    EXPECT_FALSE(o.debug);
  }
  struct Case {
    std::vector<std::string_view> args;
    bool ok;
    const char* says;
  };
  // The header has seed 7, ads slow and debug off. Repeating its values is accepted; a different
  // one is refused with both values named. In the row with two frame times the first agrees and
  // the second does not, and one mismatch is enough. --debug is refused because the recording was
  // made without it.
  const Case cases[] = {
      {{"--seed", "7", "--now", "2026-12-20T10:00:00", "--ads", "slow", "--frame-time", "0.016666666666666666"}, true,
       ""},
      {{"--seed", "8"}, false, "--seed 8 contradicts the recording, which has 7"},
      {{"--now", "2026-12-20T10:00:01"}, false, "--now 2026-12-20T10:00:01 contradicts"},
      {{"--frame-time", "0.02"}, false, "--frame-time 0.02 contradicts the recording, which has 0.016666666666666666"},
      {{"--frame-time", "0.016666666666666666", "--frame-time", "0.0166666"}, false, "--frame-time"},
      {{"--ads", "ready"}, false, "--ads ready contradicts the recording, which has slow"},
      {{"--debug"}, false, "--debug"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    // Parsing accepts every row, since the options are valid in themselves; the contradiction
    // shows only when the recording is applied.
    ASSERT_TRUE(ParseOptions(c.args, o, error)) << error;
    EXPECT_EQ(ApplyRecording(h, o, error), c.ok) << c.says;
    if (!c.ok) {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

TEST(RecordingOptions, ARecordedRunStartsFromASeedAndAClockItCanWriteDown) {
  Options o;
  // Seed and clock start out unset and have to be settled before the header is written, as a
  // replay needs both. Values already given, as in the second half, are left as they are.
  FillForRecording(o);
  ASSERT_TRUE(o.seed);
  ASSERT_TRUE(o.now);
  Options given;
  given.seed = 3;
  given.now = DateTime::Make(2030, 1, 1);
  FillForRecording(given);
  EXPECT_EQ(given.seed, 3u);
  EXPECT_EQ(given.now, DateTime::Make(2030, 1, 1));
  // An empty ads mode is written as "off", because the header line needs one of the known words.
  const RecordHeader h = HeaderFor(given, std::string(64, 'b'), "");
  EXPECT_EQ(h.seed, 3u);
  EXPECT_EQ(h.ads, "off") << "no SDK is the mode off";
}

}  // namespace
}  // namespace ff::host
