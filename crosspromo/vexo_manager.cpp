/*
 * Finds the provider through the installed settings on each call and keeps nothing here, so both
 * the request at start and every later read of the id follow whatever settings are installed at
 * that moment.
 */
#include "crosspromo/vexo_manager.h"

#include "crosspromo/advertising_id.h"
#include "crosspromo/settings.h"
#include "platform/log.h"

namespace VexoAds {

namespace {

AdvertisingIdProvider* Provider() {
  const Settings* s = InstalledSettings();
  return s ? AdvertisingIdProviders::Find(s->advertisingIdProvider) : nullptr;
}

}  // namespace

void VexoManager::Start() { StartRoutine(FirstFrame()); }

ff::Routine VexoManager::FirstFrame() {
  RequestGaid();
  co_return;
}

void VexoManager::InitVexoSdk() { RequestGaid(); }

void VexoManager::RequestGaid() {
  if (AdvertisingIdProvider* p = Provider()) {
    p->RequestGaid();
    return;
  }
  const Settings* s = InstalledSettings();
  // An empty name means no provider was wanted, so only a name that finds none is logged.
  if (s && !s->advertisingIdProvider.empty())
    ff::Log::Info("cross-promotion: no advertising-id provider \"" + s->advertisingIdProvider +
                  "\" on this host; ad requests carry no advertising id");
}

std::string VexoManager::GetGaid() {
  const AdvertisingIdProvider* p = Provider();
  return p ? p->Gaid() : std::string();
}

}  // namespace VexoAds
