/*
 * Maps each pool tag to its text twice, in a switch for printing and in the enum registration by
 * name, so a new enumerator needs an entry in both with the same spelling.
 */
#include "utils/pool_object_tag.hpp"

#include "platform/assets/component_registry.hpp"

namespace Kestrel::Utils {

std::string ToString(PoolObjectTag tag) {
    switch (tag) {
        case PoolObjectTag::GOLD_PARTICAL: return "GOLD_PARTICAL";
        case PoolObjectTag::GEM_PARITCAL: return "GEM_PARITCAL";
        case PoolObjectTag::MONEY_PARTICAL: return "MONEY_PARTICAL";
        case PoolObjectTag::CASH: return "CASH";
        case PoolObjectTag::CURRNECY: return "CURRNECY";
    }
    // Reached by a value cast from outside the list: 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(tag));
}

PLATFORM_REGISTER_ENUM(PoolObjectTag, {"GOLD_PARTICAL", PoolObjectTag::GOLD_PARTICAL},
                       {"GEM_PARITCAL", PoolObjectTag::GEM_PARITCAL},
                       {"MONEY_PARTICAL", PoolObjectTag::MONEY_PARTICAL}, {"CASH", PoolObjectTag::CASH},
                       {"CURRNECY", PoolObjectTag::CURRNECY});

}  // namespace Kestrel::Utils
