#pragma once
// Internal: one tween's record and the manager's bookkeeping. Not for game code.
//
// Design. Records live in a pool of fixed-size chunks, so a record's address
// is stable while callbacks start new tweens (the pool may grow mid-frame).
// A tween is reached through (slot, generation); ending a tween bumps the
// generation at once, so stale handles and stale list entries are recognised
// without searching. A record that holds callables is recycled only when no
// tween callback is running (releases inside callbacks are deferred to the
// end of the stage), so a callback can never destroy the callable that is
// executing; one that never held any is recycled at once.
//
// Ids. Live tweens with an id are on an intrusive list per id, reached from
// one table for string ids and one for int ids (id_table.hpp), so Kill(id)
// and Complete(id) touch only their matches. A list whose last tween ended
// stays in its table (the same few ids come back all the time, and keeping
// the entry keeps a started tween free of heap allocations); empty lists are
// swept out only when they outnumber the live ones, so one-off ids cannot
// pile up.
//
// Scheduling. A new tween is "newborn" until the next tween stage; there it
// either starts at once or waits in a min-heap ordered by start time
// (wait_heap.hpp). Waiting
// tweens cost nothing per frame. Each stage merges the tweens that fall due
// into the running list, which stays sorted by creation number, so all
// tweens advance in creation order whatever their delays were.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/object.hpp"
#include "platform/tween/id_table.hpp"
#include "platform/tween/tween.hpp"
#include "platform/tween/wait_heap.hpp"

namespace platform::tween::detail {

inline constexpr uint32_t kNoSlot = 0xffffffffu;
// s; steps and delays within this of their end count as reaching it, so that
// three 1/60 s frames finish a 0.05 s tween despite float rounding.
inline constexpr double kTimeEpsilon = 1e-5;

enum class Kind : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Rotation,
    LocalRotation,
    Scale,
    Jump,
    Value,
    Fade,
    Fill,
};

enum class State : uint8_t {
    Free,
    Newborn,  // created, not yet seen by a tween stage: delay and relative may change
    Waiting,  // in its delay
    Running,  // start values read
    Ending,   // completing or killed; generation already bumped, recycled later
};

enum class IdKind : uint8_t { None, Int, String };

inline bool IsAlive(State s) { return s == State::Newborn || s == State::Waiting || s == State::Running; }

// Callables a record holds (Tween::callables): a release resets only these,
// and a step looks at onUpdate only when one was given.
inline constexpr uint8_t kHasOnUpdate = 1, kHasOnComplete = 2, kHasGetter = 4, kHasSetter = 8;

// Field order matters. ~18 000 records are alive in the ripple benchmark, most
// of them waiting in their delay and gone from the cache by the time they
// start, so a record is laid out by when its lines are needed: line 0 at
// every step, line 1 at creation, once at the start and once at the end
// (scheduling and the target and id lists), line 2 for rare kinds, then the
// callables, each on its own line (onComplete first: the one the game sets).
// Records are cache-line aligned, so each group is one line.
struct alignas(64) Tween {
    // ---- line 0, every step (64 bytes)
    uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Position;
    Ease ease : 8 = Ease::Unset;
    RotateMode rotateMode : 8 = RotateMode::Plain;
    uint8_t axis = 0;
    IdKind idKind = IdKind::None;
    bool relative : 1 = false;
    bool snapping : 1 = false;
    // kHas* bits of the callables stored since creation, cleared only by the
    // release: a record that never held one is recycled at once, even mid-stage.
    uint8_t callables = 0;
    ObjectHandle target;    // the transform, image or value-tween owner
    float duration = 0.f;   // s, >= 0
    float elapsed = 0.f;    // s since the start
    glm::vec3 from{0.f};    // read at the start
    glm::vec3 end{0.f};     // resolved at the start (relative added, clamped, wrapped)
    glm::vec3 change{0.f};  // end - from

    // ---- line 1, at the start and at the end
    double startTime = 0.0;  // manager clock at creation + delay (s)
    uint64_t seq = 0;        // creation number: the advance order
    glm::vec3 to{0.f};       // as given: end value, or offset when relative
    float delay = 0.f;       // s, >= 0
    uint32_t targetPrev = kNoSlot;  // list of tweens on the same target
    uint32_t targetNext = kNoSlot;
    uint32_t idPrev = kNoSlot;      // list of live tweens with the same id
    uint32_t idNext = kNoSlot;
    uint32_t idList = kNoList;      // that list in the table of idKind, or kNoList
    float power = 0.f;              // jump height
    int numJumps = 1;

    // ---- line 2, for some kinds and for ids
    alignas(64) glm::quat fromRotation{1.f, 0.f, 0.f, 0.f};  // WorldAxisAdd start
    int intId = 0;
    std::string stringId;  // meaningful only while idKind is String

    alignas(64) Callback onComplete;
    alignas(64) Callback onUpdate;
    alignas(64) Getter getter;
    alignas(64) Setter setter;
};
static_assert(offsetof(Tween, startTime) == 64 && offsetof(Tween, fromRotation) == 128 &&
                  offsetof(Tween, onComplete) == 192,
              "a record's groups each fill one cache line");

// Entry of the newborn and running lists.
struct Entry {
    uint64_t seq;
    uint32_t slot;
    uint32_t generation;
};

// Managers alive in the process, so a TweenRef can tell a destroyed manager
// from a live one (tests create engines one after another).
struct LiveManager {
    TweenManager* manager;
    uint32_t serial;
};
std::vector<LiveManager>& LiveManagers();
// Drops the free functions' cached manager if it is `m` (tween.cpp).
void ForgetCachedManager(TweenManager* m);

}  // namespace platform::tween::detail

namespace platform::tween {

struct TweenManager::Impl {
    static constexpr uint32_t kChunk = 256;

    explicit Impl(TweenManager& o) : owner(o) {}

    TweenManager& owner;
    uint32_t serial = 0;
    std::vector<std::unique_ptr<detail::Tween[]>> chunks;
    uint32_t capacity = 0;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> targetHead;  // by ObjectHandle::index; kNoSlot when empty
    detail::IntIdTable intIds;
    detail::StringIdTable stringIds;
    size_t emptyIdLists = 0;  // lists of both tables with no tween

    std::vector<detail::Entry> newborn;
    detail::WaitHeap waiting;  // by startTime
    std::vector<detail::Entry> running;  // sorted by seq
    std::vector<detail::Entry> due;
    std::vector<detail::Entry> merged;
    std::vector<uint32_t> pendingRelease;
    std::vector<std::vector<detail::Entry>> matchScratch;  // one per nesting level of Complete(id)
    int matchDepth = 0;

    double now = 0.0;  // s of scaled time advanced so far
    uint64_t nextSeq = 1;
    size_t alive = 0;
    int depth = 0;  // > 0 while tween callbacks may run

    detail::Tween& At(uint32_t slot) { return chunks[slot / kChunk][slot % kChunk]; }
    // The live tween (newborn, waiting or running) behind a handle, or null.
    detail::Tween* Resolve(uint32_t slot, uint32_t generation);

    // Creation.
    detail::Tween& Create(detail::Kind kind, ObjectHandle target, float duration, uint32_t& slotOut);
    TweenRef RefTo(uint32_t slot);
    void SetDelay(detail::Tween& t, float seconds);

    // Ids.
    void SetStringId(uint32_t slot, std::string_view id);
    void SetIntId(uint32_t slot, int id);
    detail::IdList& IdListOf(detail::IdKind kind, uint32_t list) {
        return kind == detail::IdKind::String ? stringIds.List(list) : intIds.List(list);
    }
    void LinkId(uint32_t slot, detail::IdKind kind, uint32_t list);
    void UnlinkId(uint32_t slot);
    void SweepEmptyIdLists();
    // The list of an id with at least one tween, or null (valid until the next SetId).
    detail::IdList* FindId(std::string_view id) {
        const uint32_t l = stringIds.Find(id);
        return l != detail::kNoList && stringIds.List(l).count > 0 ? &stringIds.List(l) : nullptr;
    }
    detail::IdList* FindId(int id) {
        const uint32_t l = intIds.Find(id);
        return l != detail::kNoList && intIds.List(l).count > 0 ? &intIds.List(l) : nullptr;
    }
    int KillId(detail::IdList* list);
    int CompleteId(detail::IdList* list);

    // Ending.
    void End(uint32_t slot);      // generation bump, unlink, count; no callbacks
    void Release(uint32_t slot);  // recycle now, or at the end of the stage
    void ReleaseNow(uint32_t slot);
    bool KillSlot(uint32_t slot);
    // Kills the tweens of `target`; with `onlyScale`, its scale tweens alone.
    int KillList(ObjectHandle target, bool onlyScale = false);
    bool CompleteSlot(uint32_t slot);
    template <class Match>
    int KillMatching(Match match);

    // Frame.
    void Advance(float dt);
    void Step(uint32_t slot, float dt);
    bool CallUpdate(detail::Tween& t, uint32_t generation);
    void Finish(uint32_t slot);
    void BeginCallbacks() { ++depth; }
    void EndCallbacks() {
        if (--depth == 0 && !pendingRelease.empty()) DrainPendingReleases();
    }
    void DrainPendingReleases();

    // Kinds (tween_apply.cpp).
    bool TargetAlive(const detail::Tween& t) const;
    bool Startup(detail::Tween& t);  // reads start values; false when the target is gone
    void Apply(detail::Tween& t, float progress);
};


// ---- ending a tween: inline, since every completion and every Kill(id) in
// both tween_manager.cpp and tween_ids.cpp goes through them.

inline void TweenManager::Impl::End(uint32_t slot) {
    detail::Tween& t = At(slot);
    ++t.generation;
    t.state = detail::State::Ending;
    if (t.targetPrev != detail::kNoSlot) At(t.targetPrev).targetNext = t.targetNext;
    else if (t.target.index != 0 && t.target.index < targetHead.size() && targetHead[t.target.index] == slot)
        targetHead[t.target.index] = t.targetNext;
    if (t.targetNext != detail::kNoSlot) At(t.targetNext).targetPrev = t.targetPrev;
    t.targetPrev = t.targetNext = detail::kNoSlot;
    UnlinkId(slot);
    --alive;
}

inline void TweenManager::Impl::Release(uint32_t slot) {
    // A record that never held a callable has nothing that could be running
    // or whose destructor could call back: recycled at once even mid-stage.
    if (depth > 0 && At(slot).callables != 0) pendingRelease.push_back(slot);
    else ReleaseNow(slot);
}

inline void TweenManager::Impl::ReleaseNow(uint32_t slot) {
    detail::Tween& t = At(slot);
    if (t.callables != 0) {
        // Destructors of captured values may start or kill tweens: treat them
        // as callbacks. Only the callables ever stored are looked at (each
        // is a cache line of a record that has been cold since its creation).
        ++depth;
        if (t.callables & detail::kHasOnUpdate) t.onUpdate.Reset();
        if (t.callables & detail::kHasOnComplete) t.onComplete.Reset();
        if (t.callables & detail::kHasGetter) t.getter.Reset();
        if (t.callables & detail::kHasSetter) t.setter.Reset();
        --depth;
        t.callables = 0;
    }
    t.state = detail::State::Free;
    freeSlots.push_back(slot);
}

inline bool TweenManager::Impl::KillSlot(uint32_t slot) {
    if (!detail::IsAlive(At(slot).state)) return false;
    End(slot);
    Release(slot);
    return true;
}

inline void TweenManager::Impl::UnlinkId(uint32_t slot) {
    detail::Tween& t = At(slot);
    if (t.idList == detail::kNoList) return;
    detail::IdList& list = IdListOf(t.idKind, t.idList);
    if (t.idPrev != detail::kNoSlot) At(t.idPrev).idNext = t.idNext;
    else list.head = t.idNext;
    if (t.idNext != detail::kNoSlot) At(t.idNext).idPrev = t.idPrev;
    else list.tail = t.idPrev;
    t.idList = detail::kNoList;
    t.idPrev = t.idNext = detail::kNoSlot;
    if (--list.count == 0) ++emptyIdLists;
}

}  // namespace platform::tween
