// What a content file must be before it is read at all: a regular file under the size bound.
// Anything else is refused at once, with the file's name, instead of hanging on a pipe or
// reading a device without end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/content_reader.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Script::ContentFileReader;

constexpr std::uintmax_t kBound = std::uintmax_t{16} << 20;  // the bound the refusal names

void WriteSized(const std::string& path, std::uintmax_t bytes) {
  // A JSON text of exactly that many bytes: one string padded with spaces.
  std::ofstream f(path, std::ios::binary);
  f << "\"x\"";
  const std::string spaces(1 << 16, ' ');
  for (std::uintmax_t left = bytes - 3; left > 0;) {
    const std::uintmax_t n = std::min<std::uintmax_t>(left, spaces.size());
    f.write(spaces.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

struct FileCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* refusal;  // nullptr: it reads
};

TEST(ContentReader, OnlyARegularFileUnderTheBoundIsRead) {
  const FileCase cases[] = {
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, ": not a regular file"},
      {"a pipe with no writer", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       ": not a regular file"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, ": not a regular file"},
      {"one byte over 16 MiB",
       [](const std::string& p) { WriteSized(p, kBound + 1); }, ": larger than 16 MiB"},
      {"exactly 16 MiB", [](const std::string& p) { WriteSized(p, kBound); }, nullptr},
      {"missing", [](const std::string&) {}, ": cannot be read"},
  };
  for (const auto& c : cases) {
    ff::test::TempDir dir;
    const std::string path = dir.File("levels.json");
    c.make(path);
    std::string error;
    nlohmann::json j;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = ContentFileReader(path, &error).Parse(&j);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 2.0) << c.name;
    if (c.refusal) {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(error, path + c.refusal) << c.name;
    } else {
      EXPECT_TRUE(ok) << c.name << ": " << error;
      EXPECT_EQ(j, "x") << c.name;
    }
  }
}

}  // namespace
