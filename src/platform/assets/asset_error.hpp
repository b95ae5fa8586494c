#pragma once
// One problem found in an asset file, with everything a level designer needs
// to find it: the file (path under assets/), the JSON path inside it, the
// object (its path in the hierarchy) and the field (Component.field).
#include <string>
#include <string_view>
#include <vector>

namespace platform::assets {

struct AssetError {
    std::string file;     // "scenes/game.json"
    std::string path;     // "objects[3].components.Pickup.counter"; empty for the whole file
    std::string object;   // "Level/Crate"; empty when no object is concerned
    std::string field;    // "Pickup.counter"; empty when no field is concerned
    std::string message;  // what is wrong and, where it helps, what to do

    // assets: scenes/game.json: objects[3].components.Pickup.counter: object 'Level/Crate', field Pickup.counter: ...
    std::string ToString() const;
};

// `s` with invalid UTF-8 and control bytes written as \xNN (text quoted
// from a broken file stays printable).
std::string CleanText(std::string_view s);

// Every message, one per line; after `maxLines` lines one "... and N more".
std::string JoinErrors(const std::vector<AssetError>& errors, size_t maxLines = 40);

}  // namespace platform::assets
