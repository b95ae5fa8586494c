/*
 * Recognizes keys that are comments, quotes names for display, and finds or lists an object's
 * direct children.
 */
#pragma once
// Small text and hierarchy helpers shared by the builder's files.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.hpp"

namespace platform::assets {

inline bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Cuts to the first 120 bytes, without marking the cut.
inline std::string Quote(std::string_view s) { return "\"" + std::string(s.substr(0, 120)) + "\""; }

inline GameObject* DirectChild(GameObject& go, std::string_view name) {
    // Grandchildren are not searched; among children of the same name the first wins.
    for (Transform* c : go.transform().children())
        if (c->gameObject().name == name) return &c->gameObject();
    return nullptr;
}

inline std::vector<std::string> ChildNames(GameObject& go) {
    std::vector<std::string> out;
    for (Transform* c : go.transform().children()) out.push_back(c->gameObject().name);
    return out;
}

}  // namespace platform::assets
