#pragma once
// Placements: one entry of a file that stands for many objects.
//
//   {"name": "Note{n:02}", "template": "templates/note.json",
//    "row": {"count": 6, "start": [0, 1, 10], "step": [0, 0, 2], "first": 1}}
//
// is six entries, Note01 at z 10 to Note06 at z 20. A "grid" is rows of
// rows: {"columns": C, "rows": R, "start": [...], "across": [...], "along": [...]},
// copies numbered row by row. "each" gives values that change from copy to
// copy (a list, a cycle, a run of numbers, a colour gradient); a "preset"
// file under assets/placements/ holds such rules ("each") and the keys every
// copy starts from ("copy"), so that a tower is a count and a preset; a string of
// the entry that is exactly "{name}" becomes that value, and "{name}" or
// "{name:03}" inside a longer string becomes its text. The copies are plain
// entries: the builder builds each as if it had been written out, in order,
// where the placement stands, so a file rewritten with placements builds
// the same objects. assets/FORMAT.md documents the keys for designers.
//
// This is only a mechanism: what varies and how (a tower's labels and
// colours) is written in the files.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/asset_paths.hpp"

namespace platform::assets {

inline constexpr size_t kMaxPlacementCopies = 10000;

struct PlacementCopy {
    Json entry;
    std::string where;  // "(row, copy 4 of 6)": put after the placement's JSON path in messages
};

struct PlacementProblem {
    std::string path;  // JSON path inside the entry ("row.count", "each.label"); empty: the entry
    std::string message;
};

// True when the entry is a placement (has "row" or "grid").
bool IsPlacement(const Json& entry);

// The copies of a placement. On problems, `problems` gets them all and
// `out` stays empty. Preset files are read from `root`.
void ExpandPlacement(const Json& entry, const std::filesystem::path& root, std::vector<PlacementCopy>& out,
                     std::vector<PlacementProblem>& problems);

// Checks a preset file on its own (`tillrider check placements/x.json`); the
// copies it makes are checked where a level uses it.
void CheckPreset(const Json& preset, std::vector<PlacementProblem>& problems);

}  // namespace platform::assets
