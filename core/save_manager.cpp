/*
 * Reads and writes the preference store by key, and whole files in the data folder. Awake claims
 * the singleton, keeps the object across scene loads and publishes the device id; Update then
 * retries pending saves each frame and tells the player when saving stops or resumes. Save sets a
 * value and stores it at once, while SaveWithNext only sets it, so a group of related values needs
 * a closing Save to be stored together.
 */
#include "core/save_manager.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/system.h"
#include "platform/view.h"

namespace Script {

namespace {

// 8-4-4-4-12 lower-case hex digits.
bool IsDeviceId(const std::string& s) {
  // 32 digits and 4 dashes; with the length settled, the dash positions below are fixed.
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // A dash position accepts only a dash and the others only a lower-case hex digit, so an id in
    // upper case is refused.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A version-4 UUID from the system's entropy.
std::string NewDeviceId() {
  uint32_t words[4];
  // Both creating the device and drawing from it can throw, so both stand inside the try.
  try {
    std::random_device rd;
    for (uint32_t& w : words) w = rd();
  } catch (const std::exception&) {
    // No entropy source: the clock still tells two devices apart, if less surely.
    ff::Log::Info("DeviceId: no system entropy; the id is made from the clock");
    std::seed_seq seq{static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    // Overwrites all four words, including those drawn before the exception.
    seq.generate(words, words + 4);
  }
  uint8_t b[16];
  // Cuts each word into four bytes, lowest first, whatever the machine's byte order: byte 5 is
  // bits 8 to 15 of words[1].
  for (int i = 0; i < 16; ++i) b[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  // The high half of byte 6 holds the version, 4: 0xAB becomes 0x4B.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 hold the variant, binary 10: 0xFF becomes 0xBF.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 16; ++i) {
    // Dashes before these bytes land at characters 8, 13, 18 and 23, where IsDeviceId expects
    // them.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[b[i] >> 4];
    id += kHex[b[i] & 15];
  }
  return id;
}

}  // namespace

void SaveManager::Awake() {
  // A duplicate leaves here, before it can touch the device facts.
  if (!RegisterSingleton()) return;
  ff::DontDestroyOnLoad(gameObject());
  // The save store begins here: the device id comes with it, for the requests that name it.
  ff::DeviceFacts facts = ff::System::Facts();
  // Only the id changes; the other facts go back as they were read.
  facts.deviceId = DeviceId();
  ff::System::SetFacts(std::move(facts));
}

void SaveManager::Update() {
  if (isDuplicate) return;
  ff::PrefStore& prefs = ff::Prefs();
  // Retried before the state is read, so the check below already sees the outcome of this attempt.
  prefs.RetryPending();
  const ff::PrefSaving saving = prefs.Saving();
  const bool failing = saving != ff::PrefSaving::Working;
  const bool toldFailing = told_ != ff::PrefSaving::Working;
  // Remembered even when no notice follows. Going from Working to DiskFull gives a notice,
  // DiskFull to ReadOnly gives none, and ReadOnly to Working gives the second one.
  told_ = saving;
  // One notice as saving stops (whatever the reason, and however often it changes), one as it
  // comes back.
  if (failing == toldFailing) return;
  const char* text = !failing                              ? kSavedAgainText
                     : saving == ff::PrefSaving::DiskFull ? kDiskFullText
                     : saving == ff::PrefSaving::ReadOnly ? kReadOnlyText
                                                          : kNotSavedText;
  ff::Log::Info(std::string("Saving: ") + text);
  // With no view system the log line above is the only notice.
  if (ff::ViewSystem* views = ff::ViewSystem::current()) views->Toast(text, kNoticeSeconds);
}

std::string SaveManager::DeviceId() {
  // Asking for the key first separates a first start, which needs no log line, from a damaged id.
  if (HasKey(kDeviceIdKey)) {
    std::string saved = GetString(kDeviceIdKey);
    if (IsDeviceId(saved)) return saved;
    ff::Log::Info(std::string(kDeviceIdKey) + ": the saved value is not a device id; a new one is made");
  }
  std::string id = NewDeviceId();
  // Stored at once, so the next start finds the same id.
  Save(id, kDeviceIdKey);
  return id;
}

void SaveManager::Save(int i, const std::string& key) {
  ff::Prefs().SetInt(key, i);
  ff::Prefs().Save();
}

void SaveManager::SaveWithNext(int i, const std::string& key) { ff::Prefs().SetInt(key, i); }
void SaveManager::SaveWithNext(const std::string& str, const std::string& key) { ff::Prefs().SetString(key, str); }

void SaveManager::Save(const std::string& str, const std::string& key) {
  ff::Prefs().SetString(key, str);
  ff::Prefs().Save();
}

int SaveManager::Load(const std::string& key) { return GetInt(key, 0); }

bool SaveManager::HasKey(const std::string& key) { return ff::Prefs().HasKey(key); }

int SaveManager::GetInt(const std::string& key, int def) {
  ff::PrefStore& prefs = ff::Prefs();
  // Integers and missing keys go straight to the store; only a text needs the conversion below.
  if (prefs.KindOf(key) != ff::PrefKind::Text) return prefs.GetInt(key, def);
  const std::string text = prefs.GetString(key);
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be one number in 32-bit range. "12a" parses as 12 but stops before the
  // end, and "99999999999" is out of range, so both give def and the saved text stays untouched.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
    ff::Log::Info(key + ": saved value \"" + text + "\" is a text, not a whole number; using " + std::to_string(def));
    return def;
  }
  // Converted once: the next read finds the integer.
  ff::Log::Info(key + ": saved as the text \"" + text + "\"; read as " + std::to_string(v) + " and saved as a number");
  Save(static_cast<int>(v), key);
  return v;
}

// A number kept as a text answers false here until GetInt has converted it.
bool SaveManager::HoldsInt(const std::string& key) { return ff::Prefs().KindOf(key) == ff::PrefKind::Int; }

std::string SaveManager::GetString(const std::string& key, const std::string& def) {
  return ff::Prefs().GetString(key, def);
}

bool SaveManager::ReadDataFile(const std::string& name, std::vector<uint8_t>& out) {
  // Cleared first, so a failed read never leaves old bytes with the caller.
  out.clear();
  std::ifstream in(std::filesystem::path(ff::App::DataDir()) / name, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // The file was opened at its end, so the position is its size; -1 means it could not be told.
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file skips the read and counts as success with no bytes.
  if (!out.empty() && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    out.clear();
    return false;
  }
  return true;
}

bool SaveManager::WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(ff::App::DataDir()) / name;
  // Unique to this writer: two processes on one folder never write into the same temporary.
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  // The temporary lies beside the target, so the rename below stays within one folder, and the
  // target keeps its old content until the new bytes are written.
  const fs::path temp = target.string() + ".tmp" + std::to_string(tick) + "-" +
                        std::to_string(reinterpret_cast<uintptr_t>(&bytes) & 0xffffff);
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so that a failed write shows in the stream's state before the
    // rename.
    out.flush();
    if (!out) {
      // Closed before the removal, as Windows does not delete a file that is still open this way.
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  // The stream was closed at the end of the block above. The rename replaces an existing target
  // and reports failure through ec instead of throwing.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace Script
