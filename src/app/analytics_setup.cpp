/*
 * Chooses the analytics SDK for a run from its options and reads recorded events back as JSON. A
 * queue SDK is built when there is a folder or an endpoint, a recorder may wrap it, and with none
 * of these the base SDK goes in. Events can be read only while the recorder is installed, so
 * AnalyticsEventsJson has to run before ShutDownAnalytics.
 */
#include "app/analytics_setup.hpp"

#include <memory>

#include "platform/engine/settings_store.hpp"
#include "platform/services/analytics_url.hpp"
#include "platform/services/queue_file_analytics.hpp"
#include "platform/services/recording_analytics.hpp"
#include "platform/services/services.hpp"

namespace app {

bool InstallAnalytics(const RunOptions& o, std::string& error) {
    platform::QueueFileOptions q;
    if (!o.dataDir.empty()) q.folder = o.dataDir;
    else if (o.persistSettings) q.folder = platform::SettingsStore::DefaultFolder(kAppName, kDataDirVariable);
    if (!o.analyticsUrl.empty()) {
        platform::analytics::Endpoint e;
        // Parsed before any Install call, so a bad URL leaves the installed SDK as it was.
        if (!platform::analytics::ParseEndpoint(o.analyticsUrl, e, error)) {
            error = "--analytics-url: " + error;
            return false;
        }
        q.endpoint = std::move(e);
    }
    std::unique_ptr<platform::AnalyticsSdk> sdk;
    if (!q.folder.empty() || q.endpoint) sdk = std::make_unique<platform::QueueFileAnalytics>(std::move(q));
    // sdk may be null here, when there is neither folder nor endpoint; the recorder then stands
    // alone.
    if (o.recordAnalytics) platform::Services::Install(std::make_unique<platform::RecordingAnalytics>(std::move(sdk)));
    else if (sdk) platform::Services::Install(std::move(sdk));
    else platform::Services::Install(std::make_unique<platform::AnalyticsSdk>());
    return true;
}

void ShutDownAnalytics() { platform::Services::Install(std::make_unique<platform::AnalyticsSdk>()); }

nlohmann::json AnalyticsEventsJson() {
    nlohmann::json out = nlohmann::json::array();
    const auto* rec = dynamic_cast<const platform::RecordingAnalytics*>(&platform::Services::analytics());
    if (!rec) return out;
    using Kind = platform::RecordingAnalytics::ValueKind;
    for (const auto& e : rec->events()) {
        nlohmann::json j;
        j["name"] = e.name;
        j["param"] = e.kind == Kind::None ? nlohmann::json(nullptr) : nlohmann::json(e.parameter);
        // The value keeps its JSON type, number or string.
        if (e.kind == Kind::Int) j["value"] = e.intValue;
        else if (e.kind == Kind::String) j["value"] = e.stringValue;
        else j["value"] = nullptr;
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace app
