#include "core/upgrades.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "core/wallet.hpp"
#include "platform/assets/component_registry.hpp"

namespace {

namespace pa = platform::assets;

// Prices past this are never affordable (the wallet is an int) and stay there
// instead of overflowing.
constexpr long long kPriceCap = std::numeric_limits<int>::max() + 1LL;

// A field read as usual, then refused (with what it must be) when the value
// is out of its range: the file names the field and the value, and the
// default stays.
template <class Owner, class M>
pa::FieldInfo Checked(const char* name, M Owner::*member, bool (*ok)(const M&), const char* need) {
    pa::FieldInfo f = pa::MakeField<Owner>(name, member);
    f.read = [member, ok, need](void* o, const pa::Json& j, pa::FieldReader& r) {
        M v{};
        const size_t before = r.ErrorCount();
        pa::FieldCodec<M>::Read(j, v, r);
        if (r.ErrorCount() != before) return;
        if (!ok(v)) {
            r.Error(fmt::format("expected {}, got {}", need, j.dump()));
            return;
        }
        static_cast<Owner*>(o)->*member = std::move(v);
    };
    return f;
}

bool AtLeastOne(const int& v) { return v >= 1; }
bool GrowthOk(const float& g) { return std::isfinite(g) && g >= 1.f && g <= 100.f; }
bool StepOk(const float& s) { return std::isfinite(s) && s > 0.f && s <= 1000.f; }
bool PricesOk(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] < 1 || (i > 0 && p[i] < p[i - 1])) return false;
    return true;
}

}  // namespace

PLATFORM_REGISTER_STRUCT(
    UpgradeTrack, Checked("firstPrice", &UpgradeTrack::firstPrice, &AtLeastOne, "a whole number of 1 or more"),
    Checked("growth", &UpgradeTrack::growth, &GrowthOk, "a number from 1 to 100"),
    Checked("prices", &UpgradeTrack::prices, &PricesOk,
            "a list of whole numbers of 1 or more, each at least the one before"),
    Checked("step", &UpgradeTrack::step, &StepOk, "a number above 0 (at most 1000)"),
    Checked("maxLevel", &UpgradeTrack::maxLevel, &AtLeastOne, "a whole number of 1 or more"));
PLATFORM_REGISTER_DATA(UpgradeTable, PLATFORM_FIELD(UpgradeTable, income), PLATFORM_FIELD(UpgradeTable, stack));

long long UpgradeTrack::NextPrice(int level) const {
    level = std::max(level, 0);
    if (level >= maxLevel) return -1;
    const size_t n = prices.size();
    if (static_cast<size_t>(level) < n) return prices[static_cast<size_t>(level)];
    // Geometric from the table's last price (or from firstPrice), one level at
    // a time so that each price is the rounded one before it times growth.
    double price = n > 0 ? static_cast<double>(prices.back()) : static_cast<double>(firstPrice);
    for (int l = n > 0 ? static_cast<int>(n) : 1; l <= level && price < kPriceCap; ++l)
        price = std::round(price * static_cast<double>(growth));
    return std::clamp(static_cast<long long>(std::min(price, static_cast<double>(kPriceCap))), 1LL, kPriceCap);
}

namespace upgrades {

std::string_view Name(Kind k) { return k == Kind::income ? "income" : "stack"; }

const UpgradeTrack& Track(const UpgradeTable& t, Kind k) { return k == Kind::income ? t.income : t.stack; }

namespace {
const char* Key(Kind k) { return k == Kind::income ? settings_keys::IncomeLevel : settings_keys::StackLevel; }
}  // namespace

int Level(const platform::SettingsStore& settings, Kind k) { return std::max(0, settings.GetInt(Key(k), 0)); }

long long NextPrice(const platform::SettingsStore& settings, const UpgradeTable& t, Kind k) {
    return Track(t, k).NextPrice(Level(settings, k));
}

bool Affordable(const platform::SettingsStore& settings, const UpgradeTable& t, Kind k) {
    const long long price = NextPrice(settings, t, k);
    return price > 0 && price <= wallet::Balance(settings);
}

bool Buy(platform::SettingsStore& settings, const UpgradeTable& t, Kind k) {
    if (!Affordable(settings, t, k)) return false;
    const long long price = NextPrice(settings, t, k);
    settings.SetInt(settings_keys::Wallet, static_cast<int>(wallet::Balance(settings) - price));
    settings.SetInt(Key(k), Level(settings, k) + 1);
    if (k == Kind::income) {
        // From the stored value, or the game's default (the DP manager's) before the first raise.
        const char* key = settings_keys::IncomeValue;
        const float now = settings.HasKey(key) ? settings.GetFloat(key) : tunables::IncomeValue();
        settings.SetFloat(key, now + t.income.step);
    }
    return true;
}

int StartingNotes(const platform::SettingsStore& settings, const UpgradeTable& t) {
    const double notes = std::floor(static_cast<double>(Level(settings, Kind::stack)) * static_cast<double>(t.stack.step));
    return static_cast<int>(std::clamp(notes, 0., 100000.));
}

}  // namespace upgrades
