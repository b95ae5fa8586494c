#pragma once
// Internal: the map from a tween id (int or string) to the list of live tweens
// with that id. Not for game code.
//
// Open addressing over a power-of-two table of (hash, list index), linear
// probing: a lookup is one hash, a masked index and usually one key compare,
// with no division and no pointer chase to a node (std::unordered_map pays
// both on every Kill(id) and Complete(id)). Lists live in a separate array
// and keep their index for as long as they exist, so a tween refers to its
// list by index while the table grows or is rebuilt. A list whose last tween
// ended stays (the same few ids come back all the time: no allocation for a
// tween started under a known id); Sweep() drops the empty ones.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform::tween::detail {

inline constexpr uint32_t kNoList = 0xffffffffu;

// The live tweens of one id, in the order they were given it.
struct IdList {
    uint32_t head = 0xffffffffu;  // slots; kNoSlot when empty
    uint32_t tail = 0xffffffffu;
    uint32_t count = 0;
};

inline uint64_t HashId(int id) {
    // Fibonacci mixing: consecutive ids spread over the whole table.
    return (static_cast<uint64_t>(static_cast<uint32_t>(id)) + 1) * 0x9E3779B97F4A7C15ull;
}
// The last n (1 to 7) bytes at p as one word, read in at most two loads
// (two overlapping 4-byte ones from 4 bytes on) instead of byte by byte.
// Equal bytes give equal words, different ones (of one length) different words.
inline uint64_t Tail(const char* p, size_t n) {
    if (n >= 4) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        return uint64_t{lo} | (uint64_t{hi} << 32);
    }
    uint64_t w = static_cast<unsigned char>(p[0]);
    w |= uint64_t{static_cast<unsigned char>(p[n / 2])} << 8;
    w |= uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
    return w;
}

// Ids are short names ("CamMove", "atm"): hashed inline, a word at a time,
// instead of through the library's out-of-line byte hash; the finaliser
// spreads every input bit over the low bits the table masks.
inline uint64_t HashId(std::string_view id) {
    const char* p = id.data();
    size_t n = id.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    if (n > 0) {
        h = (h ^ Tail(p, n)) * 0xff51afd7ed558ccdull;
    }
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}
inline bool SameKey(int k, int v) { return k == v; }
// Inline word compares: the library's memcmp is a call for every lookup.
inline bool SameKey(const std::string& k, std::string_view v) {
    size_t n = v.size();
    if (k.size() != n) return false;
    const char* a = k.data();
    const char* b = v.data();
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    return n == 0 || Tail(a, n) == Tail(b, n);
}
inline void AssignKey(int& k, int v) { k = v; }
inline void AssignKey(std::string& k, std::string_view v) { k.assign(v.data(), v.size()); }  // reuses the buffer

// Key: the stored key (int or std::string); View: what lookups take (int or std::string_view).
template <class Key, class View>
class IdTable {
public:
    // The list of `key`, or kNoList.
    uint32_t Find(View key) const {
        if (slots_.empty()) return kNoList;
        const uint64_t h = HashId(key);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.list == kNoList) return kNoList;
            if (s.hash == h && SameKey(nodes_[s.list].key, key)) return s.list;
        }
    }

    // The list of `key`, made (empty) when there is none. May allocate.
    uint32_t FindOrAdd(View key) {
        const uint32_t found = Find(key);
        if (found != kNoList) return found;
        uint32_t n;
        if (!freeNodes_.empty()) {
            n = freeNodes_.back();
            freeNodes_.pop_back();
        } else {
            n = static_cast<uint32_t>(nodes_.size());
            nodes_.emplace_back();
        }
        Node& node = nodes_[n];
        AssignKey(node.key, key);
        node.hash = HashId(key);
        node.list = IdList{};
        node.used = true;
        ++used_;
        if (2 * used_ > slots_.size()) Rebuild(slots_.empty() ? 64 : 2 * slots_.size());
        else Insert(n);
        return n;
    }

    IdList& List(uint32_t i) { return nodes_[i].list; }

    size_t size() const { return used_; }

    // Drops every list with no tween. Indices of the others stay.
    void SweepEmpty() {
        for (uint32_t n = 0; n < nodes_.size(); ++n) {
            Node& node = nodes_[n];
            if (node.used && node.list.count == 0) {
                node.used = false;
                --used_;
                freeNodes_.push_back(n);
            }
        }
        Rebuild(slots_.size());
    }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t list = kNoList;
    };
    struct Node {
        Key key{};
        uint64_t hash = 0;
        IdList list;
        bool used = false;
    };

    void Insert(uint32_t n) {
        const uint64_t h = nodes_[n].hash;
        size_t i = h & mask_;
        while (slots_[i].list != kNoList) i = (i + 1) & mask_;
        slots_[i] = {h, n};
    }

    void Rebuild(size_t capacity) {
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        for (uint32_t n = 0; n < nodes_.size(); ++n)
            if (nodes_[n].used) Insert(n);
    }

    std::vector<Slot> slots_;  // power-of-two size, at most half full
    size_t mask_ = 0;
    std::vector<Node> nodes_;
    std::vector<uint32_t> freeNodes_;
    size_t used_ = 0;
};

using IntIdTable = IdTable<int, int>;
using StringIdTable = IdTable<std::string, std::string_view>;

}  // namespace platform::tween::detail
