// remote-config.json as the game fetches it at start. A fetch either fails
// (the defaults stay) or gives the advert interval as a finite number.
#include <cmath>
#include <filesystem>

#include "FuzzCommon.h"
#include "engine/Dispatcher.h"
#include "services/LocalClients.h"
#include "services/OnlineServicesManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::ScratchDir();
  // The name is the same in every run, so each input replaces the last one and the directory needs
  // no clearing.
  fuzz::WriteFile((std::filesystem::path(dir) / LocalRemoteConfigClient::kFileName).string(), fuzz::AsText(data, size));
  LocalRemoteConfigClient client(dir);
  const std::string& key = OnlineServicesManager::kAdsIntervalKey;
  client.SetDefaults({{key, double{OnlineServicesManager::kDefaultAdsInterval}}});
  FetchStatus status = FetchStatus::Failed;
  bool answered = false;
  // The callback writes to locals by reference, so it must run before this function returns; if no
  // answer comes, Fail aborts and the locals never go out of scope.
  client.FetchAsync(0, [&](FetchStatus s) {
    status = s;
    answered = true;
  });
  // At most three drains, and none if the answer came during FetchAsync itself.
  for (int frame = 0; frame < 3 && !answered; ++frame) MainThreadDispatcher::Instance().Drain();
  if (!answered) fuzz::Fail("the fetch never answered");
  // Called after a failed fetch too, so the last check also covers activation with nothing new.
  const bool activated = client.ActivateFetched();
  if (status == FetchStatus::Completed && !activated) fuzz::Fail("a completed fetch had nothing to activate");
  const double interval = client.GetDouble(key);
  if (!std::isfinite(interval)) fuzz::Fail("the advert interval is not a finite number");
  if (status != FetchStatus::Completed && interval != OnlineServicesManager::kDefaultAdsInterval)
    fuzz::Fail("a failed fetch changed the advert interval");
  fuzz::EndRun();
  return 0;
}
