#pragma once
// A fresh empty folder under the system's temporary folder, removed with everything in it when
// the object goes. Tests put their data folder (prefs, logs) here, never in the user's own.
#include <filesystem>
#include <string>
#include <string_view>

namespace ff::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name as a string, for APIs that take text paths.
  std::string File(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ff::test
