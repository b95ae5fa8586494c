#pragma once
// Light header for component class headers: lets the asset registration in
// the .cpp read private members.
//
//   class LevelLoader : public platform::Component {
//       PLATFORM_COMPONENT(LevelLoader)
//       PLATFORM_ASSET_FIELDS_FRIEND(LevelLoader)
//   private:
//       platform::Ref<platform::ui::Image> loadingBar;
//   };
//   // level_loader.cpp, inside the class's namespace:
//   PLATFORM_REGISTER_COMPONENT(LevelLoader, PLATFORM_FIELD(LevelLoader, loadingBar));
#include <vector>

namespace platform::assets {
struct FieldInfo;
}

#define PLATFORM_ASSET_FIELDS_FRIEND(Type) \
    friend std::vector<::platform::assets::FieldInfo> PlatformAssetFields(Type*);
