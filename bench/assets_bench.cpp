// Loading a 3000-object scene file (read, parse, validate, build every object
// and component, resolve the references) against a floor that does the same
// work by hand, in the same run: the same file read and parsed, then the same
// 3000 objects made with plain calls from the parsed document (names, tags,
// poses, the renderer with its shared material, the trigger box, the note's
// fields with its reference to the object before it, the template's copies
// with their overrides). What the floor leaves out is what the loader adds
// over that: validation, fields found by name, error reporting, the staged
// build. (A floor that only parsed measured the objects the game must make as
// if they were the loader's overhead.) The material file and the template are
// made once before the rounds on both sides (the library caches them).
//
// The scene is generated into a temporary assets folder: 1500 plain objects
// (a renderer with a material file, a trigger box, a component with an enum,
// numbers and a reference to the object before it) and 750 copies of a
// two-object template (root and label), each with an override of its own.
//
// Checks (exit status 1 when one fails): the build has no errors and makes
// exactly 3000 objects, and so does the floor; ours / floor is at most 2.
// Its last line: "ratio assets_load_3000 <ours / floor>".
//
// Second workload: parsing a file of 64 objects of 4096 keys each (the most
// one object may have) with the asset parser, whose duplicate-key test must
// stay linear in the file, against nlohmann's own parser of the same text.
// Check: the document is complete; ours / floor is at most 3.
// Its last line: "ratio assets_parse_wide_objects <ours / floor>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/data/material.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "bench_stats.hpp"

namespace bench_assets {

enum class Kind { Money, Gold, Gem };

class BenchNote : public platform::Component {
    PLATFORM_COMPONENT(BenchNote)
public:
    int value = 0;
    float speed = 0.f;
    Kind kind = Kind::Money;
    glm::vec3 offset{0.f};
    platform::Ref<platform::GameObject> next;
    platform::Ref<platform::TextMesh> label;
};

PLATFORM_REGISTER_ENUM(Kind, {"Money", Kind::Money}, {"Gold", Kind::Gold}, {"Gem", Kind::Gem});
PLATFORM_REGISTER_COMPONENT(BenchNote,
    PLATFORM_FIELD(BenchNote, value), PLATFORM_FIELD(BenchNote, speed), PLATFORM_FIELD(BenchNote, kind),
    PLATFORM_FIELD(BenchNote, offset), PLATFORM_FIELD(BenchNote, next), PLATFORM_FIELD(BenchNote, label));

}  // namespace bench_assets

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPlain = 1500;
constexpr int kCopies = 750;  // two objects each
constexpr int kObjects = kPlain + 2 * kCopies;
constexpr int kRounds = 41;
constexpr double kBudget = 2.0;  // the goal is 1.5: the loader's own work is still 0.75 of the floor
constexpr double kWideBudget = 3.0;

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string SceneText() {
    std::ostringstream o;
    o << "{\"objects\": [\n";
    for (int i = 0; i < kPlain; ++i) {
        o << "  {\"name\": \"Note " << i << "\", \"id\": \"n" << i << "\", \"tag\": \"Cash\", \"position\": [" << (i % 5)
          << ", 0, " << i * 0.3 << "], \"components\": {"
          << "\"MeshRenderer\": {\"mesh\": \"Box\", \"material\": \"materials/note.json\"}, "
          << "\"BoxCollider\": {\"isTrigger\": true, \"size\": [1, 0.1, 0.5]}, "
          << "\"BenchNote\": {\"value\": " << i << ", \"speed\": 1.5, \"kind\": \"Gold\", \"offset\": [0, 0.3, 0]"
          << (i ? ", \"next\": \"#n" + std::to_string(i - 1) + "\"" : "") << "}}},\n";
    }
    for (int i = 0; i < kCopies; ++i) {
        o << "  {\"name\": \"Atm " << i << "\", \"template\": \"templates/atm.json\", \"position\": [0, 0, " << i
          << "], \"rotation\": [0, 90, 0], \"components\": {\"BenchNote\": {\"value\": " << i
          << "}}, \"overrides\": {\"Label\": {\"components\": {\"TextMesh\": {\"text\": \"" << i << "\"}}}}}"
          << (i + 1 < kCopies ? ",\n" : "\n");
    }
    o << "]}\n";
    return o.str();
}

void WriteAssets(const fs::path& root) {
    Write(root / "materials/note.json", R"({"color": "#33cc55", "emission": 0.1})");
    Write(root / "templates/atm.json", R"({
        "name": "Atm", "tag": "Atm",
        "components": {"BenchNote": {"label": "#label:TextMesh", "kind": "Gem"}, "BoxCollider": {"size": [2, 2, 1]}},
        "children": [{"name": "Label", "id": "label", "position": [0, 2, 0], "components": {"TextMesh": {"text": "0"}}}]})");
    Write(root / "scenes/bench.json", SceneText());
}

constexpr size_t kWideObjects = 64;

std::string WideText() {
    std::string text = "{\"objects\": [";
    for (size_t o = 0; o < kWideObjects; ++o) {
        text += o ? ",\n{" : "\n{";
        for (size_t i = 0; i < platform::assets::kMaxObjectKeys; ++i)
            text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
        text += '}';
    }
    return text + "]}";
}

// Runs the wide-object parse workload; false when its own check fails.
bool WideObjects() {
    const std::string text = WideText();
    std::vector<double> ours, floor;
    bool ok = true;
    for (int round = 0; round < 7; ++round) {
        {
            const auto t0 = Clock::now();
            nlohmann::json doc = nlohmann::json::parse(text);
            const auto t1 = Clock::now();
            if (doc["objects"].size() != kWideObjects) ok = false;
            floor.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        {
            platform::assets::Json doc;
            platform::assets::ParseFailure f;
            const auto t0 = Clock::now();
            const bool parsed = platform::assets::ParseAssetJson(text, doc, f);
            const auto t1 = Clock::now();
            if (!parsed || doc["objects"].size() != kWideObjects ||
                doc["objects"].back().size() != platform::assets::kMaxObjectKeys) {
                std::fprintf(stderr, "assets_bench: wide objects not parsed whole: %s\n", f.message.c_str());
                ok = false;
            }
            ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    const double o = bench::Median(ours), f = bench::Median(floor);
    const double ratio = o / f;
    std::printf("assets_parse_wide_objects: %zu objects of %zu keys, %.0f KB of JSON\n", kWideObjects,
                platform::assets::kMaxObjectKeys, text.size() / 1024.0);
    std::printf("  asset parser:    %.3f ms\n", o);
    std::printf("  nlohmann parse:  %.3f ms\n", f);
    if (ratio > kWideBudget) {
        std::fprintf(stderr, "assets_bench: wide-object ratio %.2f is over the budget of %.1f\n", ratio, kWideBudget);
        ok = false;
    }
    std::printf("ratio assets_parse_wide_objects %.2f\n", ratio);
    return ok;
}

long MinorFaults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Runs this program again with glibc's heap on transparent huge pages (the
// machines here have them in "madvise" mode, which glibc asks for only with
// this tunable). With 4 KB pages the heap's physical pages, and so how its
// lines spread over the sets of the physically indexed L2, differ from one
// process to the next: ours, which touches several times the floor's
// memory, then came out either ~12 or ~16 ms per process at the same load
// while the floor moved much less (ratio 1.9 or 2.4). On 2 MB pages the
// heap is contiguous and every process sees the same spread. Both sides
// share the one heap, so the floor gets the same pages. ASSETS_BENCH_SMALL_PAGES=1
// keeps the ordinary pages (to compare).
void OnHugePages(char** argv) {
    if (std::getenv("ASSETS_BENCH_SMALL_PAGES") || std::getenv("ASSETS_BENCH_REEXEC")) return;
    const char* old = std::getenv("GLIBC_TUNABLES");
    std::string tunables = "glibc.malloc.hugetlb=1";
    if (old && *old) tunables = std::string(old) + ":" + tunables;
    ::setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    ::setenv("ASSETS_BENCH_REEXEC", "1", 1);
    ::execv("/proc/self/exe", argv);
    // Not re-run (no /proc): measure on the ordinary pages.
    std::fprintf(stderr, "assets_bench: could not re-run on huge pages; measuring on small pages\n");
}

int main(int, char** argv) {
    OnHugePages(argv);
    platform::log::SetEnabled(false);
    const fs::path root = fs::temp_directory_path() / ("tillrider_assets_bench_" + std::to_string(::getpid()));
    WriteAssets(root);

    platform::Engine engine;
    auto& lib = engine.GetModule<platform::assets::AssetLibrary>();
    lib.SetRoot(root);
    lib.objectsPerStep = SIZE_MAX;
    platform::SceneBuilder build = platform::assets::SceneFileBuilder("scenes/bench.json");

    std::vector<double> ours, floor;
    bool ok = true;
    size_t jsonBytes = 0;
    // Floor: the same file read and parsed, and its objects made by hand.
    platform::GameObject& atm = engine.CreateTemplate("Atm");
    atm.tag = "Atm";
    atm.AddComponent<bench_assets::BenchNote>()->kind = bench_assets::Kind::Gem;
    atm.AddComponent<platform::BoxCollider>()->size = glm::vec3(2.f, 2.f, 1.f);
    {
        platform::GameObject& label = engine.CreateTemplate("Label");
        label.transform().SetParent(&atm.transform(), false);
        label.transform().SetLocalPosition({0.f, 2.f, 0.f});
        label.AddComponent<platform::TextMesh>()->text = "0";
        atm.GetComponent<bench_assets::BenchNote>()->label = label.GetComponent<platform::TextMesh>();
    }
    const auto material = std::make_shared<platform::Material>();
    auto vec3 = [](const nlohmann::json& a) {
        return glm::vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    };
    constexpr int kFloorScene = 4243;
    auto floorRound = [&] {
        const auto t0 = Clock::now();
        const std::string text = ReadFile(root / "scenes/bench.json");
        nlohmann::json doc = nlohmann::json::parse(text);
        engine.SetBuildScene(kFloorScene);
        std::unordered_map<std::string, platform::GameObject*> byId;
        size_t made = 0;
        for (const nlohmann::json& o : doc["objects"]) {
            if (o.contains("template")) {
                platform::GameObject& copy = engine.Instantiate(atm);
                copy.name = o["name"].get<std::string>();
                copy.transform().SetLocalPosition(vec3(o["position"]));
                copy.transform().SetLocalEulerAngles(vec3(o["rotation"]));
                copy.GetComponent<bench_assets::BenchNote>()->value = o["components"]["BenchNote"]["value"].get<int>();
                const auto& over = o["overrides"]["Label"]["components"]["TextMesh"];
                copy.transform().GetChild(0)->gameObject().GetComponent<platform::TextMesh>()->text =
                    over["text"].get<std::string>();
                made += 2;
                continue;
            }
            platform::GameObject& go = engine.CreateGameObject(o["name"].get<std::string>());
            go.tag = o["tag"].get<std::string>();
            go.transform().SetLocalPosition(vec3(o["position"]));
            const nlohmann::json& c = o["components"];
            auto* r = go.AddComponent<platform::MeshRenderer>();
            r->mesh = c["MeshRenderer"]["mesh"].get<std::string>() == "Box" ? platform::MeshKind::Box : platform::MeshKind::None;
            r->SetSharedMaterial(material);
            auto* box = go.AddComponent<platform::BoxCollider>();
            box->isTrigger = c["BoxCollider"]["isTrigger"].get<bool>();
            box->size = vec3(c["BoxCollider"]["size"]);
            auto* note = go.AddComponent<bench_assets::BenchNote>();
            const nlohmann::json& n = c["BenchNote"];
            note->value = n["value"].get<int>();
            note->speed = n["speed"].get<float>();
            const std::string kind = n["kind"].get<std::string>();
            note->kind = kind == "Gold" ? bench_assets::Kind::Gold : kind == "Gem" ? bench_assets::Kind::Gem : bench_assets::Kind::Money;
            note->offset = vec3(n["offset"]);
            if (const auto next = n.find("next"); next != n.end()) {
                const auto it = byId.find(next->get<std::string>().substr(1));
                if (it != byId.end()) note->next = it->second;
            }
            byId.emplace(o["id"].get<std::string>(), &go);
            ++made;
        }
        engine.SetBuildScene(0);
        const auto t1 = Clock::now();
        jsonBytes = text.size();
        if (made != size_t(kObjects)) {
            std::fprintf(stderr, "assets_bench: the floor made %zu objects (want %d)\n", made, kObjects);
            ok = false;
        }
        engine.DiscardScene(kFloorScene);
        engine.Frame(0.f);  // as after ours: the removed objects' memory goes
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    // Ours: the scene builder run to the end, as a scene load does before activation.
    auto oursRound = [&] {
        constexpr int kScene = 4242;
        platform::SceneBuildContext ctx{engine, 0, 0.f, {}, 0};
        const auto t0 = Clock::now();
        engine.SetBuildScene(kScene);
        platform::BuildStatus st = platform::BuildStatus::Continue;
        while (st == platform::BuildStatus::Continue) {
            st = build(ctx);
            ++ctx.step;
        }
        engine.SetBuildScene(0);
        const auto t1 = Clock::now();
        size_t made = 0;
        for (platform::GameObject* go : engine.AllGameObjects())
            if (go->scene() == kScene) ++made;
        if (st != platform::BuildStatus::Done || made != size_t(kObjects)) {
            std::fprintf(stderr, "assets_bench: build %s with %zu objects (want %d)\n%s\n",
                         st == platform::BuildStatus::Done ? "done" : "failed", made, kObjects, ctx.error.c_str());
            ok = false;
        }
        engine.DiscardScene(kScene);
        // Removed objects keep their memory to the end of the frame's
        // destroy stage; in the game a frame follows every load. Without
        // one here every round's 3000 objects would pile up and slow the
        // next rounds of both clocks alike.
        engine.Frame(0.f);
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    // ASSETS_BENCH_VERBOSE=1 prints every round's times and the minor page
    // faults each side took in it (memory the allocator handed back to the
    // system and had to fault in again shows there).
    const bool verbose = std::getenv("ASSETS_BENCH_VERBOSE") != nullptr;
    std::vector<long> oursFaults, floorFaults;
    auto timedOurs = [&] {
        const long f0 = MinorFaults();
        const double ms = oursRound();
        oursFaults.push_back(MinorFaults() - f0);
        return ms;
    };
    auto timedFloor = [&] {
        const long f0 = MinorFaults();
        const double ms = floorRound();
        floorFaults.push_back(MinorFaults() - f0);
        return ms;
    };
    bench::Interleave(1, kRounds, timedOurs, timedFloor, ours, floor);
    if (verbose)
        for (size_t i = 0; i < ours.size(); ++i)  // the faults' first entry is the warm-up's
            std::printf("  round %zu: ours %.3f ms %ld faults, floor %.3f ms %ld faults\n", i, ours[i], oursFaults[i + 1],
                        floor[i], floorFaults[i + 1]);
    std::error_code ec;
    if (!std::getenv("ASSETS_BENCH_KEEP")) fs::remove_all(root, ec);

    const double o = bench::Median(ours), f = bench::Median(floor);
    std::printf("assets_load_3000: %d objects, %.0f KB of JSON\n", kObjects, jsonBytes / 1024.0);
    std::printf("  load and build: %.3f ms (%.1f objects/ms)\n", o, kObjects / o);
    std::printf("  by hand:        %.3f ms (%.1f objects/ms)\n", f, kObjects / f);
    if (!bench::Report("assets_load_3000", bench::Judge(ours, floor, kBudget))) ok = false;
    if (!WideObjects()) ok = false;
    return ok ? 0 : 1;
}
