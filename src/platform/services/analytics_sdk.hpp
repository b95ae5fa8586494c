#pragma once
// Seam for the mobile analytics SDK (named events with at most one
// parameter). The analytics issue adds the event calls and the JSON Lines
// and in-memory sinks; until then the installed service is this do-nothing one.
#include <string_view>

namespace platform {

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    // Which implementation is installed, for logs and the debug overlay.
    virtual std::string_view name() const { return "none"; }
};

}  // namespace platform
