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

GameObject& CloneNode(Engine& engine, const GameObject& s, Transform* parent, bool asTemplate, HashCloneMap& map,
                      std::vector<Component*>& cloned) {
    GameObject& d = asTemplate ? engine.CreateTemplate(s.name) : engine.CreateGameObject(s.name);
    d.tag = s.tag;
    Transform& dt = d.transform();
    const Transform& st = s.transform();
    if (parent) dt.SetParent(parent, false);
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
    for (Transform* child : st.children()) CloneNode(engine, child->gameObject(), &dt, asTemplate, map, cloned);
    return d;
}

}  // namespace

GameObject& CloneHierarchy(Engine& engine, const GameObject& src, Transform* parent, bool asTemplate) {
    HashCloneMap map;
    std::vector<Component*> cloned;
    GameObject& root = CloneNode(engine, src, parent, asTemplate, map, cloned);
    for (Component* c : cloned) c->OnCloned(map);
    return root;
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
