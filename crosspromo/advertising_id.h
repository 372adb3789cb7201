#pragma once
// Advertising-id providers, by class name. The phone's host has a class that obtains the
// device's advertising id when asked and then keeps it; the settings name the one to use. A
// desktop has none, so the id stays empty unless a provider is registered under the name the
// settings give (tests register their own). Main thread only.
#include <string>
#include <string_view>

namespace VexoAds {

class AdvertisingIdProvider {
 public:
  virtual ~AdvertisingIdProvider() = default;
  // Asks for the id; it may come later (Gaid stays empty until then).
  virtual void RequestGaid() = 0;
  // The id obtained so far, "" while there is none.
  virtual std::string Gaid() const = 0;
};

class AdvertisingIdProviders {
 public:
  // Not owned; must outlive its use, until Register(name, nullptr) takes it away again.
  static void Register(std::string className, AdvertisingIdProvider* provider);
  // The provider of that name, or nullptr (also for "").
  static AdvertisingIdProvider* Find(std::string_view className);
};

}  // namespace VexoAds
