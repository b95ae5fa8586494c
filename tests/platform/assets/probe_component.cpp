/*
 * Registers the components Probe and Pinger, the struct Step and the enum Tier, so that the JSON
 * files of these tests can use them by name.
 */
#include "probe_component.hpp"

#include "platform/assets/component_registry.hpp"

namespace probe {

PLATFORM_REGISTER_ENUM(Tier, {"Money", Tier::Money}, {"Gold", Tier::Gold}, {"Gem", Tier::Gem});

PLATFORM_REGISTER_STRUCT(Step,
    PLATFORM_FIELD(Step, tier),
    PLATFORM_FIELD(Step, offset),
    PLATFORM_FIELD(Step, time),
    PLATFORM_FIELD(Step, counts),
    PLATFORM_FIELD(Step, target));

// The counters awakes, pings and added are not listed: the tests read them to see what ran, and no
// file sets them.
PLATFORM_REGISTER_COMPONENT(Probe,
    PLATFORM_FIELD(Probe, count),
    PLATFORM_FIELD(Probe, speed),
    PLATFORM_FIELD(Probe, flag),
    PLATFORM_FIELD(Probe, label),
    PLATFORM_FIELD(Probe, v2),
    PLATFORM_FIELD(Probe, v3),
    PLATFORM_FIELD(Probe, colour),
    PLATFORM_FIELD(Probe, tier),
    PLATFORM_FIELD(Probe, list),
    PLATFORM_FIELD(Probe, steps),
    PLATFORM_FIELD(Probe, other),
    PLATFORM_FIELD(Probe, anchor),
    PLATFORM_FIELD(Probe, text),
    PLATFORM_FIELD(Probe, any),
    PLATFORM_FIELD(Probe, prefab),
    PLATFORM_FIELD(Probe, group),
    PLATFORM_FIELD(Probe, mat),
    PLATFORM_ASSET_FIELD(Probe, sprite),
    PLATFORM_FIELD(Probe, onUse),
    PLATFORM_FIELD(Probe, click),
    PLATFORM_FIELD(Probe, secret_));

// Handlers such as onUse and click reach these methods by name; the macro records whether an
// argument is expected.
PLATFORM_METHOD(Probe, Ping);
PLATFORM_METHOD_ARG(Probe, Add, int);

PLATFORM_REGISTER_COMPONENT(Pinger);
PLATFORM_METHOD(Pinger, Ping);

}  // namespace probe
