#pragma once
// Asset paths and asset file reading.
//
// Every path written in an asset file is relative to the assets folder, with
// '/' separators ("templates/atm.json", "textures/note.png"). Paths that
// would leave the folder (absolute, "..", backslashes, drive letters) are
// refused, so a level file can never reach outside the game's data.
//
// Files are UTF-8 JSON (a UTF-8 byte-order mark is skipped). Reading refuses
// other encodings, files over kMaxAssetFileBytes, nesting deeper than
// kMaxJsonDepth, objects of more than kMaxObjectKeys keys and duplicate keys in one object, each with a message giving
// the line and column or the JSON path.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::assets {

// Objects keep the order of the file: components are added, children built
// and overrides applied in the order a designer wrote them.
using Json = nlohmann::ordered_json;

inline constexpr size_t kMaxAssetFileBytes = 64u << 20;
inline constexpr int kMaxJsonDepth = 200;
inline constexpr size_t kMaxObjectKeys = 4096;  // keys of one JSON object

// The environment variable whose value, when set and not empty, names the
// assets folder instead of the repository's assets/: the application's to
// choose (none until it does), as it chooses its settings folder's.
void SetAssetsRootVariable(std::string name);
// That variable's folder, else the repository's assets/.
std::filesystem::path DefaultAssetsRoot();

// Empty when `path` is a well-formed path inside assets/, else why not.
std::string CheckAssetPathSyntax(std::string_view path);

struct ParseFailure {
    std::string path;     // JSON path (duplicate key, depth), empty otherwise
    std::string message;  // "line 3, column 7: ..." for syntax errors
};

// Parses asset text. False with `failure` filled on any problem.
bool ParseAssetJson(std::string_view text, Json& out, ParseFailure& failure);

// Reads and parses root/assetPath (the path must pass CheckAssetPathSyntax).
bool ReadAssetJson(const std::filesystem::path& root, const std::string& assetPath, Json& out, ParseFailure& failure);

// True when root/assetPath names an existing regular file.
bool AssetFileExists(const std::filesystem::path& root, const std::string& assetPath);

}  // namespace platform::assets
