/*
 * Keeps one process-wide record of opened addresses, clipboard text and device facts behind static
 * calls. Opening an address or setting the clipboard updates the record first and then passes the
 * recorded string to the backend, if one is set. Without a backend the record alone serves, and an
 * accepted address counts as opened.
 */
#include "platform/system.h"

#include <cctype>

#include "platform/log.h"

namespace ff {
namespace {

struct SystemState {
  SystemBackend* backend = nullptr;
  std::vector<std::string> opened;
  std::string clipboard;
  DeviceFacts facts;
};

SystemState& State() {
  static SystemState s;
  return s;
}

bool HasWebScheme(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    // Compares without regard to case. The cast is needed because tolower is undefined for
    // negative char values.
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

bool System::OpenURL(std::string_view url) {
  if (!HasWebScheme(url)) {
    Log::Info("OpenURL refused (not an http or https address): " + std::string(url.substr(0, 200)));
    return false;
  }
  auto& s = State();
  s.opened.emplace_back(url);
  Log::Info("OpenURL " + s.opened.back());
  return s.backend ? s.backend->OpenURL(s.opened.back()) : true;
}

const std::vector<std::string>& System::OpenedURLs() { return State().opened; }
void System::ClearOpened() { State().opened.clear(); }

void System::SetClipboard(std::string_view text) {
  auto& s = State();
  s.clipboard = text;
  if (s.backend) s.backend->SetClipboard(s.clipboard);
}

const std::string& System::Clipboard() { return State().clipboard; }
const DeviceFacts& System::Facts() { return State().facts; }
void System::SetFacts(DeviceFacts facts) { State().facts = std::move(facts); }
// The pointer is not owned here, so the backend must outlive its use or be reset to null.
void System::SetBackend(SystemBackend* backend) { State().backend = backend; }

}  // namespace ff
