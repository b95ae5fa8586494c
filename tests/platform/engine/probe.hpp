/*
 * Records lifecycle events in one process-wide list and lets tests look them up by position or
 * count. A Probe hook first appends its "label.Hook" entry and then runs its optional action, so
 * events that the action sets off land after the hook's own entry. The list outlives any engine,
 * so a test has to call Clear before it relies on counts.
 */
#pragma once
// A component that writes every lifecycle hook it receives to one shared
// journal ("name.Hook"), so tests can assert the order of events.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

namespace probe {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}
inline void Note(std::string s) { Journal().push_back(std::move(s)); }
inline void Clear() { Journal().clear(); }
// Position of the first match, or -1 if there is none. As -1 compares lower than a real position,
// an order check must also make sure the earlier event is present. For {"a.Awake", "a.Start",
// "a.Awake"}, looking up "a.Awake" gives 0.
inline long IndexOf(const std::string& s) {
    auto& j = Journal();
    auto it = std::find(j.begin(), j.end(), s);
    return it == j.end() ? -1 : static_cast<long>(it - j.begin());
}
inline long CountOf(const std::string& s) {
    auto& j = Journal();
    return std::count(j.begin(), j.end(), s);
}

class Probe : public platform::Component {
    PLATFORM_COMPONENT(Probe)
    explicit Probe(std::string l = "probe") : label(std::move(l)) {}
    std::string label;
    // Optional actions run inside a hook (after it is noted).
    std::function<void(Probe&)> onUpdate, onFixedUpdate, onLateUpdate, onStart, onDestroy, onAwake, onEnable, onDisable;

    void Awake() override {
        Note(label + ".Awake");
        // Calling an empty std::function throws, hence this test before the call, here and in the
        // other hooks.
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        Note(label + ".OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        Note(label + ".Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override {
        Note(label + ".FixedUpdate");
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void Update() override {
        Note(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        Note(label + ".LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDisable() override {
        Note(label + ".OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Note(label + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
};

inline Probe& AddProbe(platform::GameObject& go, std::string label) { return *go.AddComponent<Probe>(std::move(label)); }

}  // namespace probe
