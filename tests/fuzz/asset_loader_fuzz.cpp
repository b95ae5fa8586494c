// Fuzz entry point for the asset loader: the input is the text of a scene
// file, built (templates, components, references) into a scene that is never
// started and then removed. Not part of the normal build (tests/CMakeLists.txt
// only builds *_test.cpp).
//
// Build with clang's libFuzzer from the repository root:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     -DTILLRIDER_ASSETS_DIR="\"$PWD/tests/platform/assets/data\"" \
//     tests/fuzz/asset_loader_fuzz.cpp src/platform/assets/*.cpp src/platform/engine/*.cpp \
//     src/platform/physics/*.cpp src/platform/ui/*.cpp \
//     $(pkg-config --cflags --libs bullet sdl2) -lspdlog -lfmt -o asset_loader_fuzz
//   mkdir -p corpus && cp tests/platform/assets/data/scenes/*.json corpus/
//   ./asset_loader_fuzz -max_len=65536 corpus/
//
// Templates named by the inputs are read from the assets folder
// ($TILLRIDER_ASSETS, else TILLRIDER_ASSETS_DIR: the fixture folder above has
// templates with children, nested templates and materials).
// Without libFuzzer, -DASSET_FUZZ_MAIN adds a main() that runs each file named
// on the command line once (for replaying a crash with g++).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One engine for the whole run: templates stay cached as in the game.
    static platform::Engine* engine = [] {
        platform::log::SetEnabled(false);
        return new platform::Engine();
    }();
    std::vector<platform::assets::AssetError> errors;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool ok = platform::assets::ValidateSceneText(*engine, "fuzz.json", text, errors);
    // A failure always says why; a success has nothing to say.
    if (ok != errors.empty()) __builtin_trap();
    for (const auto& e : errors)
        if (e.message.empty()) __builtin_trap();
    return 0;
}

#ifdef ASSET_FUZZ_MAIN
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(in)), {});
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    return 0;
}
#endif
