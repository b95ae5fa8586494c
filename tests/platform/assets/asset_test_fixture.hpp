#pragma once
// An engine whose asset library reads the small fixture files of data/.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace probe {

inline std::string DataDir() { return std::string(TILLRIDER_TEST_DIR) + "/platform/assets/data"; }

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::log::SetEnabled(false);
        engine = std::make_unique<platform::Engine>();
        lib().SetRoot(DataDir());
    }
    void TearDown() override {
        engine.reset();
        platform::log::SetEnabled(true);
    }
    platform::assets::AssetLibrary& lib() { return engine->GetModule<platform::assets::AssetLibrary>(); }

    // Loads a scene file of data/ at once (build + activate); fails the test on errors.
    void LoadScene(const std::string& path) {
        const int index = platform::assets::AddSceneFile(*engine, path);
        ASSERT_TRUE(engine->scenes().LoadScene(index)) << platform::assets::JoinErrors(lib().lastSceneErrors());
    }
    platform::GameObject& Find(const std::string& name) {
        platform::GameObject* go = engine->Find(name);
        if (!go) throw std::runtime_error("no object " + name);
        return *go;
    }

    std::unique_ptr<platform::Engine> engine;
};

}  // namespace probe
