/*
 * Logs lines and reads them back in two ways, from the in-memory capture and from a log file in a
 * temporary folder. The log is static state shared by the whole process, so the fixture turns
 * capture on and stderr off before each test and undoes both afterwards.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace ff {
namespace {

// A file that cannot be opened gives an empty list, so the caller's comparison fails instead of
// the helper.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    Log::StartCapture();
  }
  // Runs before dir_ is destroyed, so the log file is closed while its folder still exists. Some
  // tests have stopped the capture or closed the file by then.
  void TearDown() override {
    Log::StopCapture();
    Log::CloseFile();
    Log::SetStderr(true);
  }
  test::TempDir dir_;
};

TEST_F(LogTest, ErrorLinesAreMarkedPlainLinesAreNot) {
  Log::Info("msg StartRush");
  Log::Error("Sdk Init fail!");
  Log::Info("物品栏已满");
  EXPECT_EQ(Log::StopCapture(),
            (std::vector<std::string>{"msg StartRush", "ERROR: Sdk Init fail!", "物品栏已满"}));
  // The captured lines can still be searched after StopCapture has returned them.
  EXPECT_TRUE(Log::Captured("Sdk Init"));
  EXPECT_FALSE(Log::Captured("never logged"));
}

TEST_F(LogTest, FileGetsEveryLineAtOnceAndIsAppendedTo) {
  const std::string path = dir_.File("game.log");
  Log::SetFile(path);
  Log::Info("first");
  // Flushed per line: readable while the file is still open.
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"first"}));
  Log::CloseFile();
  // With no file set, the line must not turn up when the same path is opened again.
  Log::Info("not in the file");
  Log::SetFile(path);
  Log::Error("second");
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"first", "ERROR: second"}));
}

TEST_F(LogTest, ChineseLineReachesTheFileByteForByte) {
  const std::string path = dir_.File("utf8.log");
  Log::SetFile(path);
  Log::Info("物品栏已满");
  Log::Error("物品栏已满");
  Log::CloseFile();
  // Binary mode keeps the platform from translating line ends before the bytes are compared.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "\xE7\x89\xA9\xE5\x93\x81\xE6\xA0\x8F\xE5\xB7\xB2\xE6\xBB\xA1\n"
                   "ERROR: \xE7\x89\xA9\xE5\x93\x81\xE6\xA0\x8F\xE5\xB7\xB2\xE6\xBB\xA1\n");
}

TEST_F(LogTest, UnopenableFileIsReportedAndLoggingGoesOn) {
  Log::SetFile(dir_.File("no/such/folder/game.log"));
  Log::Info("still logged");
  EXPECT_TRUE(Log::Captured("ERROR: Log: cannot open log file"));
  EXPECT_TRUE(Log::Captured("still logged"));
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole) {
  const std::string path = dir_.File("threads.log");
  Log::SetFile(path);
  constexpr int kThreads = 4;
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string a, b;
    // If a line ends early, the numbers not read stay at -1 and fail the range check.
    int t = -1, i = -1;
    words >> a >> t >> b >> i;
    EXPECT_TRUE(a == "thread" && b == "line" && t >= 0 && t < kThreads && i >= 0 && i < kLines)
        << line;
  }
  EXPECT_EQ(Log::StopCapture().size(), size_t{kThreads * kLines});
}

}  // namespace
}  // namespace ff
