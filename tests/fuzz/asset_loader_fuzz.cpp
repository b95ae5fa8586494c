// Fuzz entry point for the asset loader: the input is the text of a scene
// file, built (templates, components, references) into a scene that is never
// started and then removed. scripts/fuzz builds and runs it (corpus:
// tests/fuzz/asset_loader/); the normal suite replays the corpus.
//
// Templates named by the inputs are read from the assets folder
// ($TILLRIDER_ASSETS, else the loader tests' fixture folder, which has
// templates with children, nested templates and materials).
//
// Properties: the loader never crashes; a failure always says why (at least
// one error, each naming its file and with a message) and a success has
// nothing to say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One engine for the whole run: templates stay cached as in the game.
    static platform::Engine* engine = [] {
        ::setenv("TILLRIDER_ASSETS", TILLRIDER_FUZZ_ASSETS, /*overwrite=*/0);
        platform::log::SetEnabled(false);
        return new platform::Engine();
    }();
    std::vector<platform::assets::AssetError> errors;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool ok = platform::assets::ValidateSceneText(*engine, "fuzz.json", text, errors);
    FUZZ_CHECK(ok == errors.empty(), ok ? "a success with errors" : "a failure without an error");
    for (const auto& e : errors) {
        FUZZ_CHECK(!e.file.empty(), "an error that names no file: " + e.message);
        FUZZ_CHECK(!e.message.empty(), "an error without a message in " + e.file);
    }
    return 0;
}
