/*
 * Reads a folder's store by parsing its JSON text dump.
 */
#include "tests/support/saved_keys.h"

#include "platform/prefs.h"

namespace ff::test {

nlohmann::json SavedKeys(const std::filesystem::path& dataDir) {
  PrefStore store;
  if (!store.Open(dataDir.string())) return nlohmann::json::object();
  // With exceptions off, malformed text yields a discarded value, which fails is_object() below
  // and becomes an empty object.
  auto j = nlohmann::json::parse(store.ToJsonText(), nullptr, false);
  store.Close();
  if (!j.is_object()) return nlohmann::json::object();
  j.erase("DeviceId");
  return j;
}

}  // namespace ff::test
