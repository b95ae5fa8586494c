// Copies of object hierarchies (templates into templates and into scenes).
#include <unordered_map>

#include "platform/assets/file_builder.hpp"

namespace platform::assets {

namespace {

class HashCloneMap final : public CloneMap {
public:
    std::unordered_map<Object*, Object*> map;
    Object* Map(Object* o) const override {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

// Copies one object's own state (not its children) into `d`.
void CopyNode(const GameObject& s, GameObject& d, HashCloneMap& map, std::vector<Component*>& cloned) {
    d.tag = s.tag;
    Transform& dt = d.transform();
    const Transform& st = s.transform();
    dt.SetLocalPosition(st.localPosition());
    dt.SetLocalRotation(st.localRotation());
    dt.SetLocalScale(st.localScale());
    if (!s.activeSelf()) d.SetActive(false);
    map.map[const_cast<GameObject*>(&s)] = &d;
    map.map[const_cast<Transform*>(&st)] = &dt;
    for (const auto& c : s.components()) {
        if (c.get() == &st) continue;
        Component* nc = d.AttachComponent(c->Clone());
        map.map[c.get()] = nc;
        cloned.push_back(nc);
    }
}

// Copies the children of `src` under `dst`, all the way down, with a work
// list instead of recursion (a chain of templates makes hierarchies thousands
// of levels deep). Objects are made in depth-first order, as a recursive copy
// would: creation order is the order of Awake and of the updates.
void CopyChildren(Engine& engine, const GameObject& src, GameObject& dst, bool asTemplate, HashCloneMap& map,
                  std::vector<Component*>& cloned) {
    struct Work {
        const GameObject* src;
        GameObject* parent;  // the copy's parent
    };
    std::vector<Work> work;
    const auto pushChildren = [&](const GameObject& s, GameObject& d) {
        const auto& kids = s.transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) work.push_back({&(*it)->gameObject(), &d});
    };
    pushChildren(src, dst);
    while (!work.empty()) {
        const Work w = work.back();
        work.pop_back();
        GameObject& d = asTemplate ? engine.CreateTemplate(w.src->name) : engine.CreateGameObject(w.src->name);
        d.transform().SetParent(&w.parent->transform(), false);
        CopyNode(*w.src, d, map, cloned);
        pushChildren(*w.src, d);
    }
}

}  // namespace

size_t CountObjects(const GameObject& go) {
    size_t n = 0;
    std::vector<const Transform*> work{&go.transform()};
    while (!work.empty()) {
        const Transform* t = work.back();
        work.pop_back();
        ++n;
        for (const Transform* c : t->children()) work.push_back(c);
    }
    return n;
}

GameObject& CloneHierarchy(Engine& engine, const GameObject& src, Transform* parent, bool asTemplate) {
    GameObject& root = asTemplate ? engine.CreateTemplate(src.name) : engine.CreateGameObject(src.name);
    if (parent) root.transform().SetParent(parent, false);
    HashCloneMap map;
    std::vector<Component*> cloned;
    CopyNode(src, root, map, cloned);
    CopyChildren(engine, src, root, asTemplate, map, cloned);
    for (Component* c : cloned) c->OnCloned(map);
    return root;
}

void CloneInto(Engine& engine, const GameObject& src, GameObject& dst, bool asTemplate) {
    HashCloneMap map;
    std::vector<Component*> cloned;
    CopyNode(src, dst, map, cloned);
    CopyChildren(engine, src, dst, asTemplate, map, cloned);
    for (Component* c : cloned) c->OnCloned(map);
}

std::string ObjectPath(const GameObject* go) {
    if (!go) return {};
    std::vector<const std::string*> names;
    for (const Transform* t = &go->transform(); t && names.size() < 64; t = t->parent())
        names.push_back(&t->gameObject().name);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

}  // namespace platform::assets
