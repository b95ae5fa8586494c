#pragma once
// The ad placements as the runner, the level and the screens see them. The
// ads manager (services/ads_manager.hpp) lies above all three folders, so
// they reach it through this interface, and the ads manager installs the
// finder at start-up (a static initialiser of services/ads_manager.cpp).
// Find() is nullptr without that finder, or when the scene has no ads
// manager: the callers then do what they do in a scene without ads.
class AdPlacements {
public:
    virtual bool IsShowingAd() const = 0;  // a full-screen ad is open
    virtual void ShowBannerAd() = 0;
    virtual void HideBannerAd() = 0;
    virtual void ShowIntersititialAD() = 0;
    virtual void ShowRewardedAD() = 0;

protected:
    ~AdPlacements() = default;
};

namespace ad_seam {
AdPlacements* Find();
void SetFinder(AdPlacements* (*finder)());
}  // namespace ad_seam
