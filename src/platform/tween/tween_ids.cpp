// The id index: which live tweens Kill(id) and Complete(id) act on. See
// tween_record.hpp for the lists and tween.hpp for the semantics.
#include <algorithm>

#include "platform/tween/tween_record.hpp"

namespace platform::tween {

using detail::Entry;
using detail::IdKind;
using detail::IdList;
using detail::kNoSlot;
using detail::Tween;

namespace {
// Empty lists kept before a sweep is considered; below this the tables stay
// as they are (the game uses a handful of ids).
constexpr size_t kKeptEmptyLists = 64;
}  // namespace

int TweenManager::Kill(std::string_view id) { return impl_->KillId(impl_->FindId(id)); }
int TweenManager::Kill(int id) { return impl_->KillId(impl_->FindId(id)); }
int TweenManager::Complete(std::string_view id) { return impl_->CompleteId(impl_->FindId(id)); }
int TweenManager::Complete(int id) { return impl_->CompleteId(impl_->FindId(id)); }

void TweenManager::Impl::SetStringId(uint32_t slot, std::string_view id) {
    Tween& t = At(slot);
    if (t.idKind == IdKind::String && t.stringId == id) return;  // keeps its place in the list
    UnlinkId(slot);
    t.idKind = IdKind::String;
    t.stringId.assign(id.data(), id.size());  // the record's buffer is reused across tweens
    uint32_t list = stringIds.Find(id);
    if (list == detail::kNoList) {
        SweepEmptyIdLists();
        list = stringIds.FindOrAdd(id);
        ++emptyIdLists;
    }
    LinkId(slot, IdKind::String, list);
}

void TweenManager::Impl::SetIntId(uint32_t slot, int id) {
    Tween& t = At(slot);
    if (t.idKind == IdKind::Int && t.intId == id) return;
    UnlinkId(slot);
    t.idKind = IdKind::Int;
    t.intId = id;
    uint32_t list = intIds.Find(id);
    if (list == detail::kNoList) {
        SweepEmptyIdLists();
        list = intIds.FindOrAdd(id);
        ++emptyIdLists;
    }
    LinkId(slot, IdKind::Int, list);
}

void TweenManager::Impl::LinkId(uint32_t slot, IdKind kind, uint32_t index) {
    Tween& t = At(slot);
    IdList& list = IdListOf(kind, index);
    t.idList = index;
    t.idPrev = list.tail;
    t.idNext = kNoSlot;
    if (list.tail != kNoSlot) At(list.tail).idNext = slot;
    else list.head = slot;
    list.tail = slot;
    if (list.count++ == 0) --emptyIdLists;
}

void TweenManager::Impl::SweepEmptyIdLists() {
    // Amortised O(1) per new id: a sweep runs only once the empty lists are
    // the majority, and each of them was made by an insertion since the last.
    const size_t total = intIds.size() + stringIds.size();
    if (emptyIdLists <= kKeptEmptyLists || 2 * emptyIdLists <= total) return;
    intIds.SweepEmpty();
    stringIds.SweepEmpty();
    emptyIdLists = 0;
}

int TweenManager::Impl::KillId(IdList* list) {
    if (!list) return 0;
    // Killing runs no callbacks, but releasing a record destroys its callables,
    // whose captured values may start tweens under this very id (they would be
    // appended to this list). Holding the callback depth defers the release
    // of every record with callables to the end (those without have nothing
    // to run), so the walk sees exactly the tweens alive when it began.
    // No code of the game runs before EndCallbacks, so the list can be
    // emptied at once instead of unlinking its tweens one by one.
    BeginCallbacks();
    uint32_t s = list->head;
    list->head = list->tail = kNoSlot;
    list->count = 0;  // FindId gave a list with tweens
    ++emptyIdLists;
    int n = 0;
    while (s != kNoSlot) {
        Tween& t = At(s);
        const uint32_t next = t.idNext;
        t.idList = detail::kNoList;
        t.idPrev = t.idNext = kNoSlot;
        // Every tween on an id list is alive.
        End(s);
        Release(s);
        ++n;
        s = next;
    }
    EndCallbacks();
    return n;
}

int TweenManager::Impl::CompleteId(IdList* list) {
    if (!list) return 0;
    // Snapshot first: the callbacks run below may start tweens with the same
    // id, which this call leaves alone, and may empty or sweep the list.
    // By level, never by reference: a callback's own Complete(id) one level
    // down may grow matchScratch and move this level's list.
    const int level = matchDepth++;
    if (static_cast<int>(matchScratch.size()) <= level) matchScratch.emplace_back();
    std::vector<Entry>& snapshot = matchScratch[static_cast<size_t>(level)];
    snapshot.clear();
    for (uint32_t s = list->head; s != kNoSlot; s = At(s).idNext) {
        const Tween& t = At(s);
        snapshot.push_back({t.seq, s, t.generation});
    }
    // Ids are mostly given right after creation, so the list is nearly in
    // creation order already; an id given later to an older tween is not.
    const auto bySeq = [](const Entry& a, const Entry& b) { return a.seq < b.seq; };
    if (!std::is_sorted(snapshot.begin(), snapshot.end(), bySeq)) std::sort(snapshot.begin(), snapshot.end(), bySeq);
    int n = 0;
    for (size_t i = 0; i < matchScratch[static_cast<size_t>(level)].size(); ++i) {
        const Entry e = matchScratch[static_cast<size_t>(level)][i];
        if (Resolve(e.slot, e.generation) && CompleteSlot(e.slot)) ++n;
    }
    matchScratch[static_cast<size_t>(level)].clear();
    --matchDepth;
    return n;
}

}  // namespace platform::tween
