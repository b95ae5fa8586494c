#pragma once
// ObjectPoolingManager: keeps ready-made, inactive copies of object templates
// grouped by tag and hands them out at a position and rotation instead of
// creating objects while the game runs.
//
// Configured in the scene file: `pools` lists {tag, prefabs, size} entries.
// The first time the manager is enabled it builds every pool in list order:
// a holder "<TAG> Pooled Object Parent" under the manager's object (the most
// recent one in `parentObj`), and `size` inactive copies of `prefabs` under
// it named "Wall 0", "Wall 1", ... by their index among the holder's
// children. Each copy stays in its tag's queue for the life of the pool,
// active or not: a hand-out takes the front copy, places and activates it,
// tells its IPooledObject (OnObjectReuse) and appends it at the back. A copy
// still in use when its turn comes again is simply taken over. Nothing is
// created or allocated per hand-out by the pool itself.
//
// Decisions where the pool's rules leave room:
//  - Registration: the first manager to wake registers in `current()`. A
//    second one created while that one lives logs "ObjectPoolingManager is
//    Found in the Scene" (error) and is the one removed: its component is
//    destroyed (its object and anything else on it stay) and it builds no
//    pools. Once the registered manager is gone `current()` reads null and
//    the next manager to wake registers.
//  - Two entries with the same tag: the one first met is kept; building
//    stops at the second with an error line, before anything is created for
//    it, and the pools built before it stay usable.
//  - A tag whose queue has no live copy (size 0 or less, no template, or
//    every copy destroyed by other code): "Pool With the <TAG> is empty"
//    (info) and nothing is handed out. A destroyed copy keeps its place in
//    the queue and is passed over.
//  - SpawnRandomFromPool with an empty `pools` list: "Pools list is empty:
//    nothing to spawn" (info) and nothing, with no random number drawn.
//  - A hand-out before the pools were built finds no pool: the "is not
//    Found" line, as for a tag without a pool.
//  - CreatePool runs once; later calls do nothing.
//  - Copies of a manager (Instantiate) keep only the configuration and build
//    their own pools when first enabled.
#include <map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "utils/pool_object_tag.hpp"
#include "utils/pool_queue.hpp"

namespace Kestrel::Utils {

class ObjectPoolingManager : public platform::Component {
    PLATFORM_COMPONENT(ObjectPoolingManager)

    // One pool of the configuration, filled in the scene editor.
    struct Pool {
        PoolObjectTag tag = PoolObjectTag::GOLD_PARTICAL;  // key of this pool
        platform::Ref<platform::GameObject> prefabs;       // template the pool is filled with
        int size = 0;                                      // copies made; <= 0: none
    };

    ObjectPoolingManager() = default;
    ObjectPoolingManager(const ObjectPoolingManager& o);

    // The registered manager, or null when none lives.
    static ObjectPoolingManager* current() { return current_.Get(); }

    std::vector<Pool> pools;  // the configuration, in order
    // The copies of each tag, front = next to hand out. Filled when first
    // enabled. An ordered map: with a handful of tags its lookup is a few
    // compares, cheaper than hashing.
    std::map<PoolObjectTag, PoolQueue> poolDictionary;
    platform::Ref<platform::GameObject> parentObj;  // the holder created most recently by CreatePool

    void Awake() override;
    void OnEnable() override;

    // Builds every pool of `pools` (see the top of this file). Runs once.
    void CreatePool();
    // The next copy of `tag`, placed (world position and rotation) and
    // active; null (with a log line) when there is none. Valid this frame:
    // hold a Ref to keep it longer.
    platform::GameObject* SpawnFromPool(PoolObjectTag tag, const glm::vec3& position, const glm::quat& rotation);
    // SpawnFromPool with the tag of an entry of `pools` drawn at random from
    // the engine's seeded numbers (a tag with several entries comes up more often).
    platform::GameObject* SpawnRandomFromPool(const glm::vec3& position, const glm::quat& rotation);

    bool poolsCreated() const { return _created; }

private:
    PoolObjectTag GetRandomTag();

    static inline platform::Ref<ObjectPoolingManager> current_;
    bool _created = false;     // CreatePool has run (or this manager is the one removed)
};

}  // namespace Kestrel::Utils
