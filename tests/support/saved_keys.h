#pragma once
// What a run left in its data folder, for comparing two runs' saves.
#include <filesystem>

#include <nlohmann/json.hpp>

namespace ff::test {

// Every saved key and value of the folder's store but the device's own id ("DeviceId"), which
// each fresh data folder draws anew; an empty object when there is no store.
nlohmann::json SavedKeys(const std::filesystem::path& dataDir);

}  // namespace ff::test
