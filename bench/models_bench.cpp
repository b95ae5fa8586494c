// Loading every model of assets/models (the game's twelve files) into the
// engine's form (LoadModel: tinygltf's parse, then meshes, materials, nodes,
// clips and bounds checked and converted), against tinygltf's parse of the
// same bytes alone (the floor). The files are read into memory first, so
// both sides time the same work on the same bytes.
//
// Checks (exit status 1 when one fails): every file loads on both sides,
// and the budget: ours / floor at most 1.5.
// Last line: "ratio models_load <ours / floor>".
#include <tiny_gltf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_stats.hpp"
#include "platform/render/model/model.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kLoadsPerRound = 20;
constexpr double kBudget = 1.5;

struct File {
    std::string path;
    std::vector<unsigned char> bytes;
};

// The same reader set-up as the engine's: no file system, images kept as uris.
bool NoFileExists(const std::string&, void*) { return false; }
std::string SameName(const std::string& p, void*) { return p; }
bool NoRead(std::vector<unsigned char>*, std::string*, const std::string&, void*) { return false; }
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
bool NoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) { return true; }

}  // namespace

int main() {
    const fs::path root = TILLRIDER_ASSETS_DIR;
    std::vector<File> files;
    for (const auto& e : fs::directory_iterator(root / "models")) {
        if (e.path().extension() != ".glb") continue;
        std::ifstream f(e.path(), std::ios::binary);
        files.push_back({"models/" + e.path().filename().string(),
                         {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()}});
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    if (files.empty()) {
        std::fprintf(stderr, "models_bench: no models under %s/models\n", root.string().c_str());
        return 1;
    }
    size_t nodes = 0, vertices = 0;  // kept so that no side is optimised away
    bool ok = true;
    auto ours = [&] {
        for (const File& f : files) {
            platform::render::Model m;
            std::string error;
            if (!platform::render::LoadModel(f.bytes.data(), f.bytes.size(), f.path, m, error)) {
                std::fprintf(stderr, "models_bench: %s\n", error.c_str());
                ok = false;
            }
            nodes += m.nodes.size();
            for (const auto& mesh : m.meshes)
                for (const auto& p : mesh.primitives) vertices += p.vertices.size();
        }
    };
    auto floor = [&] {
        for (const File& f : files) {
            tinygltf::TinyGLTF loader;
            loader.SetFsCallbacks({&NoFileExists, &SameName, &NoRead, &NoWrite, nullptr});
            loader.SetImageLoader(&NoImage, nullptr);
            tinygltf::Model g;
            std::string err, warn;
            if (!loader.LoadBinaryFromMemory(&g, &err, &warn, f.bytes.data(), static_cast<unsigned int>(f.bytes.size()), "")) {
                std::fprintf(stderr, "models_bench: %s: %s\n", f.path.c_str(), err.c_str());
                ok = false;
            }
            nodes += g.nodes.size();
        }
    };
    auto time = [&](auto&& fn) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kLoadsPerRound; ++i) fn();
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kLoadsPerRound;
    };
    ours();
    const size_t perLoad = vertices;
    floor();  // warm up
    std::vector<double> oursUs, floorUs;
    bench::Interleave(0, kRounds, [&] { return time(ours); }, [&] { return time(floor); }, oursUs, floorUs);
    const double a = bench::Median(oursUs), b = bench::Median(floorUs);
    std::printf("models_load: ours %.0f us for %zu models (%zu vertices a load), tinygltf's parse %.0f us\n", a, files.size(),
                perLoad, b);
    std::printf("(%zu nodes read in all)\n", nodes);
    if (!bench::Report("models_load", bench::Judge(oursUs, floorUs, kBudget))) ok = false;
    return ok ? 0 : 1;
}
