#pragma once
// Seam for the mobile advertising SDK (banner, interstitial and rewarded
// formats). The ads issue gives it the real SDK's shape and a simulated
// implementation; until then the installed service is this do-nothing one.
#include <string_view>

namespace platform {

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    // Which implementation is installed, for logs and the debug overlay.
    virtual std::string_view name() const { return "none"; }
};

}  // namespace platform
