/*
 * Maps class names to providers in one process-wide list; registering a known name replaces or
 * removes its entry, so a name never appears twice.
 */
#include "crosspromo/advertising_id.h"

#include <utility>
#include <vector>

namespace VexoAds {

namespace {

std::vector<std::pair<std::string, AdvertisingIdProvider*>>& Providers() {
  // Built on the first call, so a registration made during another source file's static
  // initialisation still finds a constructed list.
  static std::vector<std::pair<std::string, AdvertisingIdProvider*>> providers;
  return providers;
}

}  // namespace

void AdvertisingIdProviders::Register(std::string className, AdvertisingIdProvider* provider) {
  auto& list = Providers();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == className) {
      if (provider)
        it->second = provider;
      else
        list.erase(it);
      return;
    }
  if (provider && !className.empty()) list.emplace_back(std::move(className), provider);
}

AdvertisingIdProvider* AdvertisingIdProviders::Find(std::string_view className) {
  if (className.empty()) return nullptr;
  for (auto& [name, provider] : Providers())
    if (name == className) return provider;
  return nullptr;
}

}  // namespace VexoAds
