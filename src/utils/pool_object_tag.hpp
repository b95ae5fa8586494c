#pragma once
// PoolObjectTag: the key of a pool of ready-made objects. Values are part of
// the scene data (files write the names), so never renumber them; the names
// are spelt as the scenes already use them.
#include <cstdint>
#include <string>

namespace Kestrel::Utils {

enum class PoolObjectTag : std::int32_t {
    GOLD_PARTICAL = 0,
    GEM_PARITCAL = 1,
    MONEY_PARTICAL = 2,
    CASH = 3,
    CURRNECY = 4,
};

// The enumerator's name ("CASH"); a value outside the list reads as its
// number in decimal, as engines print an undefined enum value.
std::string ToString(PoolObjectTag tag);

}  // namespace Kestrel::Utils
