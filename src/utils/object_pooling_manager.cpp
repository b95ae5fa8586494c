#include "utils/object_pooling_manager.hpp"

#include <string>
#include <utility>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "utils/i_pooled_object.hpp"

namespace Kestrel::Utils {

namespace {
// The hand-out's log lines, out of line: building the message needs a
// string on the stack, which the hand-out itself then does not have to set up.
[[gnu::cold, gnu::noinline]] void LogPool(PoolObjectTag tag, const char* what) {
    platform::log::Info("Pool With the " + ToString(tag) + what);
}
}  // namespace

ObjectPoolingManager::ObjectPoolingManager(const ObjectPoolingManager& o) : Component(o), pools(o.pools) {}

void ObjectPoolingManager::Awake() {
    ObjectPoolingManager* registered = current_.Get();
    // A manager of another engine (tests run engines one after another, a
    // tool may nest one) is as absent as a destroyed one.
    if (registered && registered != this && &registered->engine() == &engine()) {
        platform::log::Error("ObjectPoolingManager is Found in the Scene");
        _created = true;  // the removed manager builds nothing
        engine().Destroy(this);
        return;
    }
    current_ = this;
}

void ObjectPoolingManager::OnEnable() {
    if (!_created) CreatePool();
}

void ObjectPoolingManager::CreatePool() {
    if (_created) return;
    _created = true;
    poolDictionary.clear();
    // A copy's Awake may reach the manager; walk a copy of the configuration.
    const std::vector<Pool> config = pools;
    const platform::Ref<ObjectPoolingManager> self(this);
    for (size_t i = 0; i < config.size(); ++i) {
        const Pool& pool = config[i];
        const std::string tagName = ToString(pool.tag);
        if (poolDictionary.count(pool.tag)) {
            platform::log::Errorf(
                "ObjectPoolingManager: pools[{}] uses the tag {} of an earlier pool; a tag keys one pool, so pool "
                "creation stops here and the {} pool(s) after it are not built",
                i, tagName, config.size() - i - 1);
            return;
        }
        platform::GameObject& holder = engine().CreateGameObject(tagName + " Pooled Object Parent");
        parentObj = &holder;
        holder.transform().SetParent(&transform(), true);
        const platform::Ref<platform::GameObject> holderRef(holder);

        std::vector<platform::Ref<platform::GameObject>> copies;
        for (int k = 0; k < pool.size; ++k) {
            platform::GameObject* prefab = pool.prefabs.Get();
            if (!prefab) continue;
            platform::GameObject& copy = engine().Instantiate(*prefab);
            const platform::Ref<platform::GameObject> copyRef(copy);
            copy.SetActive(false);
            // The copy's own Awake/OnEnable/OnDisable ran above and may have
            // removed it, the holder or the manager.
            if (!self) return;
            if (!holderRef) break;
            if (!copyRef) continue;
            copy.transform().SetParent(&holder.transform(), true);
            copy.name = "Wall " + std::to_string(holder.transform().childCount() - 1);
            copies.push_back(copyRef);
        }
        poolDictionary.emplace(pool.tag, PoolQueue(copies));
    }
}

platform::GameObject* ObjectPoolingManager::SpawnFromPool(PoolObjectTag tag, const glm::vec3& position,
                                                          const glm::quat& rotation) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        LogPool(tag, " is not Found");
        return nullptr;
    }
    PoolQueue& queue = it->second;
    const platform::Ref<ObjectPoolingManager> self(this);
    // One pass over the queue at most: destroyed copies are passed over
    // (and keep their place), the first live one is handed out.
    for (size_t tries = queue.Count(); tries > 0; --tries) {
        PoolEntry entry = queue.Dequeue();
        platform::GameObject* obj = entry.object.Get();
        if (!obj) {
            queue.Enqueue(entry);
            continue;
        }
        platform::Transform& t = obj->transform();
        t.SetPosition(position);
        t.SetRotation(rotation);
        // Switching on runs the copy's OnEnable hooks, which may remove it;
        // a copy already on runs nothing (and is not asked).
        const bool wasActive = obj->activeSelf();
        if (!wasActive) {
            obj->SetActive(true);
            if (!entry.object) {
                if (!self) return nullptr;
                queue.Enqueue(entry);
                return nullptr;
            }
        }
        IPooledObject* pooled = entry.FindPooled(*obj);
        if (!pooled && wasActive) {  // no game code ran: nothing can have changed
            queue.Enqueue(entry);
            return obj;
        }
        if (pooled) pooled->OnObjectReuse();
        // The reuse handlers may remove the copy or the manager (and the
        // queue with it).
        if (!self) return entry.object.Get();
        queue.Enqueue(entry);
        return entry.object.Get();
    }
    LogPool(tag, " is empty");
    return nullptr;
}

platform::GameObject* ObjectPoolingManager::SpawnRandomFromPool(const glm::vec3& position, const glm::quat& rotation) {
    if (pools.empty()) {
        platform::log::Info("Pools list is empty: nothing to spawn");
        return nullptr;
    }
    return SpawnFromPool(GetRandomTag(), position, rotation);
}

PoolObjectTag ObjectPoolingManager::GetRandomTag() {
    const int n = static_cast<int>(pools.size());
    return pools[static_cast<size_t>(engine().random().Range(0, n))].tag;
}

PLATFORM_REGISTER_STRUCT(ObjectPoolingManager::Pool, PLATFORM_FIELD(ObjectPoolingManager::Pool, tag),
                         PLATFORM_FIELD(ObjectPoolingManager::Pool, prefabs),
                         PLATFORM_FIELD(ObjectPoolingManager::Pool, size));
PLATFORM_REGISTER_COMPONENT(ObjectPoolingManager, PLATFORM_FIELD(ObjectPoolingManager, pools));

}  // namespace Kestrel::Utils
