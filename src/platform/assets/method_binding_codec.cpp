// Reading a method binding: {"object": "#id", "component": "Type", "method": "Name", "arg": value}.
// The method must be registered for the component (PLATFORM_METHOD /
// PLATFORM_METHOD_ARG) and the argument must match what it takes, so that a
// button wired to a misspelt handler is found when the scene loads, not when
// the player presses it.
#include <algorithm>

#include "platform/assets/component_registry.hpp"
#include "platform/assets/suggest.hpp"

namespace platform::assets::detail {

namespace {
// Gives the words that fit between "takes" and "argument" in the missing-argument message, so
// MethodArgKind::Int reads "takes an int argument". The return after the switch covers a value
// outside the enum.
const char* ArgName(MethodArgKind k) {
    switch (k) {
        case MethodArgKind::None: return "no";
        case MethodArgKind::Int: return "an int";
        case MethodArgKind::Float: return "a float";
        case MethodArgKind::String: return "a string";
        case MethodArgKind::Object: return "an object";
    }
    return "?";
}
// The unknown-key test, the spelling suggestion and the list in the message share this vector. A
// key added here is accepted and suggested at once, but ReadBinding still has to read it.
const std::vector<std::string>& BindingKeys() {
    static const std::vector<std::string> k = {"object", "component", "method", "arg"};
    return k;
}
}  // namespace

// Fills a local binding and moves it into `v` only after the last check, so on false `v` keeps its
// old value. Problems that make later steps pointless return at once; unknown keys and argument
// problems are only recorded, so one read can report several of them.
bool ReadBinding(const Json& j, MethodBinding& v, FieldReader& r) {
    if (!j.is_object()) {
        r.Error(std::string("expected a binding {\"object\": \"#id\", \"component\": \"Type\", \"method\": \"Name\"}, got ") +
                JsonTypeName(j));
        return false;
    }
    // `r` may already hold errors from other fields, so success is judged by the count not having
    // grown. If it arrives with 2 errors and one key is unknown, the count ends at 3 or more and
    // the binding is refused even though everything else resolved.
    const size_t before = r.ErrorCount();
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(BindingKeys().begin(), BindingKeys().end(), it.key()) == BindingKeys().end()) {
            FieldReader::KeyScope at(r, it.key());
            r.Error("unknown key \"" + it.key() + "\" of a binding" + DidYouMean(it.key(), BindingKeys()) +
                    "; a binding has " + NameList(BindingKeys()));
        }
    auto obj = j.find("object");
    auto method = j.find("method");
    if (obj == j.end() || method == j.end()) {
        r.Error("a binding needs \"object\" and \"method\"");
        return false;
    }
    if (!method->is_string()) {
        FieldReader::KeyScope at(r, "method");
        r.Error(std::string("expected a method name, got ") + JsonTypeName(*method));
        return false;
    }
    const std::string& name = method->get_ref<const std::string&>();
    FieldReader::RefTarget t;
    {
        // The enclosing block ends this scope before "component" is read, so that later errors are
        // not placed under "object".
        FieldReader::KeyScope at(r, "object");
        if (!r.ResolveRef(*obj, t)) return false;
        if (t.isTemplate) {
            r.Error("a binding calls an object of this file, not a template");
            return false;
        }
    }
    // Empty when the reference names just an object. Otherwise it already fixes the component
    // type, and a "component" key may repeat it but not contradict it.
    std::string typeName = t.component;
    if (auto c = j.find("component"); c != j.end()) {
        FieldReader::KeyScope at(r, "component");
        if (!c->is_string()) {
            r.Error(std::string("expected a component type name, got ") + JsonTypeName(*c));
            return false;
        }
        if (!typeName.empty() && typeName != c->get<std::string>()) {
            r.Error("\"object\" names " + typeName + " but \"component\" names " + c->get<std::string>());
            return false;
        }
        typeName = c->get<std::string>();
    }
    const MethodRegistry& methods = MethodRegistry::Get();
    Component* target = nullptr;
    if (!typeName.empty()) {
        target = FindComponentByName(*t.object, typeName);
        if (!target) {
            FieldReader::KeyScope at(r, "component");
            r.Error("object '" + t.object->name + "' has no " + typeName);
            return false;
        }
        // Looked up by the name the component itself reports, not by the text in the file; the
        // search without a type name below does the same.
        if (!methods.Find(target->TypeName(), name)) {
            FieldReader::KeyScope at(r, "method");
            const auto known = methods.MethodsOf(target->TypeName());
            r.Error("unknown method \"" + name + "\" of " + typeName + DidYouMean(name, known) +
                    (known.empty() ? "; it has no bindable methods" : "; bindable: " + NameList(known)));
            return false;
        }
    } else {
        // No component named: the one component of the object that has the method.
        for (const auto& c : t.object->components())
            if (methods.Find(c->TypeName(), name)) {
                // A second match is an error rather than a win for the first, so the outcome does
                // not depend on the order of the components on the object.
                if (target) {
                    r.Error("several components of '" + t.object->name + "' have \"" + name + "\"; add \"component\"");
                    return false;
                }
                target = c.get();
            }
        if (!target) {
            FieldReader::KeyScope at(r, "method");
            r.Error("unknown method \"" + name + "\": no component of '" + t.object->name + "' has it");
            return false;
        }
    }
    // `target` is set on both paths that lead here. The type is taken from it because typeName is
    // still empty when the component was found by its method.
    const std::string type(target->TypeName());
    const MethodArgKind kind = ComponentRegistry::Get().MethodArg(type, name);
    MethodBinding b;
    b.target = Ref<Component>(target);
    b.method = name;
    auto arg = j.find("arg");
    // An explicit null counts as no argument here. For the other kinds a null is handed to the
    // reader like any other value.
    if (kind == MethodArgKind::None && arg != j.end() && !arg->is_null()) {
        FieldReader::KeyScope at(r, "arg");
        r.Error(type + "." + name + " takes no argument");
    } else if (kind != MethodArgKind::None && arg == j.end()) {
        r.Error(type + "." + name + " takes " + ArgName(kind) + " argument: add \"arg\"");
    } else if (kind != MethodArgKind::None) {
        FieldReader::KeyScope at(r, "arg");
        // The binding's argument is set only when its reader succeeds. A failure does not return
        // here, because the error count check below catches what was reported into `r`.
        switch (kind) {
            case MethodArgKind::Int: {
                int x = 0;
                if (ReadInt(*arg, x, r)) b.arg = x;
                break;
            }
            case MethodArgKind::Float: {
                float x = 0;
                if (ReadFloat(*arg, x, r)) b.arg = x;
                break;
            }
            case MethodArgKind::String: {
                std::string x;
                if (ReadString(*arg, x, r)) b.arg = x;
                break;
            }
            case MethodArgKind::Object: {
                FieldReader::RefTarget a;
                if (r.ResolveRef(*arg, a)) {
                    // A reference without a component passes the object itself; one with a
                    // component passes that component, which must exist on the object.
                    if (a.component.empty()) b.objectArg = Ref<Object>(static_cast<Object*>(a.object));
                    else if (Component* c = FindComponentByName(*a.object, a.component)) b.objectArg = Ref<Object>(static_cast<Object*>(c));
                    else r.Error("object '" + a.object->name + "' has no " + a.component);
                }
                break;
            }
            case MethodArgKind::None: break;
        }
    }
    if (r.ErrorCount() != before) return false;
    v = std::move(b);
    return true;
}

}  // namespace platform::assets::detail
