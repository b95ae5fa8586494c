#pragma once
// Singleton<T>: the single-instance accessor every manager of the game is
// reached through (T is always the class deriving from it).
//
// Instance() hands out the first active T of the loaded scenes; when there is
// none it creates an object "<T> (Singleton)" with a T on it and marks it to
// survive scene loads. An instance found in a scene goes with its scene (the
// Ref reads empty afterwards and the next access finds the new scene's one);
// a created one survives and keeps being returned.
//
// Class-wide state is per T: m_ShuttingDown, m_Lock, m_Instance. The lock is
// recursive on purpose: T's Awake runs inside the creation step and may reach
// T::Instance() again on the same thread (a plain mutex would deadlock there).
//
// Singleton<platform::Component> (the base of managers that are components of
// the engine's base type, reached through accessors of their own) has no
// Instance(): it would hand out any component at all and could not create
// one. Instance() exists only where T derives from Singleton<T>; calling it
// for such a class does not compile. Its quit flag is shared by those classes
// and read by nothing.
//
// Tests build a fresh Engine per test; ResetSingletonsForTests() (below)
// clears the class-wide state of every Singleton<T> used so far.
#include <concepts>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/engine/component.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace singleton_detail {
// Bare class name of `t` as the game spells it ("DPManager"; namespaced
// classes keep their namespace, "Kestrel::Utils::Pool").
std::string ClassName(const std::type_info& t);
// Remembers a class's reset so ResetSingletonsForTests can reach it.
void RegisterReset(void (*reset)());
}  // namespace singleton_detail

// Clears m_ShuttingDown and m_Instance of every Singleton<T> touched so far.
// For tests and tools that run several engines one after another.
void ResetSingletonsForTests();

template <class T>
class Singleton : public platform::Component {
public:
    // The T in use, or nullptr once the application is quitting (with a
    // warning) or when no engine is running. A template of its own only so
    // that the constraint is checked where Instance() is called, with T
    // complete: clang (the fuzz build) checks a plain member's constraint
    // when T's base Singleton<T> is instantiated, T still incomplete, and
    // matches no out-of-line definition of it either.
    template <class U = T>
        requires std::same_as<U, T> && std::derived_from<U, Singleton<U>>
    static T* Instance() {
        Register();
        if (m_ShuttingDown) {
            platform::log::Warning("[Singleton] Instance '" + ClassName() + "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        platform::Engine* engine = platform::Engine::Current();
        if (!engine) return nullptr;  // nothing to find or create in
        // An instance of another engine (one still alive under the current one)
        // is as absent as a destroyed one.
        if (m_Instance && &m_Instance->gameObject().engine() != engine) m_Instance.Reset();
        if (!m_Instance) m_Instance = engine->FindObjectOfType<T>();
        if (!m_Instance) {
            platform::GameObject& go = engine->CreateGameObject();
            T* created = go.AddComponent<T>();  // T's Awake runs here
            m_Instance = created;
            go.name = ClassName() + " (Singleton)";
            engine->DontDestroyOnLoad(go);
        }
        return m_Instance.Get();
    }

    // The engine's quit notification: from now on Instance() hands out
    // nothing. A T that overrides it calls this one too.
    void OnApplicationQuit() override {
        Register();
        m_ShuttingDown = true;
    }

    static const std::string& ClassName() {
        static const std::string name = singleton_detail::ClassName(typeid(T));
        return name;
    }
    static bool shuttingDown() { return m_ShuttingDown; }
    static void ResetClassStateForTests() {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        m_ShuttingDown = false;
        m_Instance.Reset();
    }

private:
    static void Register() {
        static const bool registered = (singleton_detail::RegisterReset(&ResetClassStateForTests), true);
        (void)registered;
    }

    static inline bool m_ShuttingDown = false;
    static inline std::recursive_mutex m_Lock;
    static inline platform::Ref<T> m_Instance;
};
