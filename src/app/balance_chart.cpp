/*
 * Draws the balance runs as one picture of three stacked panels (hand score, notes lost by cause,
 * ride time) that share a horizontal axis of levels. WriteBalanceChart first scans the rows for
 * the levels, the policies and the largest values, since the scales must be known before anything
 * is drawn. Axes then picks a scale through NiceAxis, draws one panel's frame and returns the
 * Panel whose Y places that panel's data. Within a panel the frame goes down first, so marks cover
 * the grid lines.
 */
#include "app/balance_chart.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "app/picture.hpp"
#include "app/run_watch.hpp"

namespace app {

namespace {

using platform::render::TextAlign;

constexpr float kWidth = 1100.f, kLeft = 70.f, kRight = 190.f;  // the right margin holds the keys
// kPanel counts the title strip: Axes keeps 26 for it, so 224 of the 250 are plot. The gap below a
// panel holds its level numbers.
constexpr float kHeading = 56.f, kPanel = 250.f, kPanelGap = 56.f;

const Rgba kBackground = HexColour("#ffffff"), kInk = HexColour("#1f2430"), kGrid = HexColour("#e3e7ee"),
           kDim = HexColour("#6b7385"), kLostRun = HexColour("#d62d3a");
// One colour a policy, in the order asked for.
const Rgba kPolicy[] = {HexColour("#1f77d0"), HexColour("#e8590c"), HexColour("#2f9e44"), HexColour("#9c36b5")};
// One a cause, RunWatch::kKinds order (card, hand, spinner, hand trap, machine cut).
const Rgba kCause[] = {HexColour("#4d8df7"), HexColour("#f2a88b"), HexColour("#ff7b2e"), HexColour("#b5523b"),
                       HexColour("#f0b429")};
// Runs parallel to kCause: the key loop uses one index for both, so a cause must be added to both,
// at the same place.
const char* const kCauseName[] = {"card", "hand", "spinner", "hand trap", "machine cut"};

// A round step (1, 2, 2.5 or 5 times a power of ten) giving at most six
// grid lines, and the axis top: the data's top rounded up to it.
void NiceAxis(double top, double& max, double& step) {
    // A top of zero would send log10 to minus infinity and leave a step of zero; the score panel
    // passes its maximum without a floor of its own.
    top = std::max(top, 1e-9);
    const double p = std::pow(10.0, std::floor(std::log10(top / 6.0)));
    // Stands when even 5 * p gives more than six steps: top 33 has p = 1 and 33 / 5 = 6.6, so the
    // step is 10 and the axis ends at 40.
    step = 10.0 * p;
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (top / (m * p) <= 6.0) {
            step = m * p;
            break;
        }
    // The small subtraction keeps a ratio that rounding left just above a whole number from adding
    // an empty step. Top 105: p = 10, step 20, ratio 5.25, axis top 120.
    max = std::ceil(top / step - 1e-9) * step;
}

struct Panel {
    float top, bottom, left, right;
    double max, step;
    // Picture y grows downward, so 0 lands on bottom and max on top. Needs max above zero, which
    // NiceAxis provides.
    float Y(double v) const { return bottom - static_cast<float>(v / max) * (bottom - top); }
};

Panel Axes(Picture& pic, float top, const char* title, const char* unit, double dataMax, int levels,
           const std::vector<int>& levelNumbers) {
    Panel p{top + 26.f, top + kPanel, kLeft, kWidth - kRight, 0, 0};
    // The 5% headroom keeps the highest mark off the panel's top edge: data up to 100 gets an axis
    // to 120, where 100 itself would end at 100.
    NiceAxis(dataMax * 1.05, p.max, p.step);
    pic.Text(p.left, top + 14.f, title, 16.f, kInk);
    pic.Text(p.left + pic.TextWidth(title, 16.f) + 10.f, top + 14.f, unit, 13.f, kDim);
    // The tolerance keeps the top grid line when repeated adding of a fractional step drifts
    // slightly past max.
    for (double v = 0; v <= p.max + 1e-9; v += p.step) {
        const float y = p.Y(v);
        pic.Rect(p.left, y, p.right, y + 1.f, kGrid);
        pic.Text(p.left - 8.f, y + 4.f, fmt::format("{:g}", v), 12.f, kDim, TextAlign::Right);
    }
    // Must equal slotOf in WriteBalanceChart, or the numbers no longer sit under their data.
    const float slot = (p.right - p.left) / static_cast<float>(levels);
    for (int i = 0; i < levels; ++i)
        pic.Text(p.left + slot * (i + 0.5f), p.bottom + 16.f, std::to_string(levelNumbers[size_t(i)]), 12.f, kDim,
                 TextAlign::Center);
    pic.Rect(p.left, p.bottom, p.right, p.bottom + 1.f, kInk);
    return p;
}

}  // namespace

// Rows may come in any order; levels and policies are charted in the order they first appear, not
// sorted. Returns false with `error` set when there are no rows or the labels have no font;
// otherwise the result is that of Save.
bool WriteBalanceChart(const std::vector<BalanceRow>& rows, const std::string& heading, const std::string& path,
                       std::string& error) {
    std::vector<int> levels;
    std::vector<std::string> policies;
    for (const BalanceRow& r : rows) {
        if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
        if (std::find(policies.begin(), policies.end(), r.policy) == policies.end()) policies.push_back(r.policy);
    }
    // Past this point both lists hold at least one entry, which the divisions by their sizes rely
    // on.
    if (levels.empty()) {
        error = path + ": no rows to chart";
        return false;
    }
    // Points into `rows`. If a level and policy pair repeats, the last row is drawn, though the
    // maxima below still count the earlier ones.
    std::map<std::pair<int, std::string>, const BalanceRow*> at;
    double scoreMax = 0, lostMax = 0, secsMax = 0;
    for (const BalanceRow& r : rows) {
        at[{r.level, r.policy}] = &r;
        scoreMax = std::max(scoreMax, r.scoreMax);
        // Bars are stacked, so the scale needs the sum over causes, not the largest single cause.
        double lost = 0;
        for (double l : r.lost) lost += l;
        lostMax = std::max(lostMax, lost);
        if (r.seconds.is_number()) secsMax = std::max(secsMax, r.seconds.get<double>());
    }
    const int n = static_cast<int>(levels.size());
    const float height = kHeading + 3.f * kPanel + 3.f * kPanelGap;
    Picture pic(static_cast<int>(kWidth), static_cast<int>(height), kBackground);
    pic.Text(kLeft, 28.f, heading, 18.f, kInk);
    pic.Text(kLeft, 46.f, "level (catalogue number) along the bottom of each panel", 12.f, kDim);
    // Colours repeat from the fifth policy on.
    const auto colour = [&](size_t p) { return kPolicy[p % std::size(kPolicy)]; };

    // Keys in the right margin.
    float ky = kHeading + 40.f;
    const float kx = kWidth - kRight + 20.f;
    pic.Text(kx, ky, "policies", 13.f, kInk);
    for (size_t p = 0; p < policies.size(); ++p) {
        ky += 20.f;
        pic.Rect(kx, ky - 9.f, kx + 18.f, ky - 5.f, colour(p));
        pic.Text(kx + 24.f, ky, policies[p], 13.f, kInk);
    }
    ky += 26.f;
    pic.Text(kx, ky, "wins / runs where", 12.f, kLostRun);
    pic.Text(kx, ky + 15.f, "a run was lost", 12.f, kLostRun);
    ky = kHeading + kPanel + kPanelGap + 40.f;
    pic.Text(kx, ky, "causes", 13.f, kInk);
    for (size_t k = 0; k < std::size(kCauseName); ++k) {
        ky += 20.f;
        pic.Rect(kx, ky - 11.f, kx + 12.f, ky + 1.f, kCause[k]);
        pic.Text(kx + 20.f, ky, kCauseName[k], 13.f, kInk);
    }

    const float slotOf = (kWidth - kRight - kLeft) / static_cast<float>(n);
    const auto slotX = [&](int i) { return kLeft + slotOf * (static_cast<float>(i) + 0.5f); };

    // ---- score: the difficulty curve, one line a policy, ranges as bars
    {
        const Panel p = Axes(pic, kHeading, "Hand score", "median, with the lowest-highest range of the runs", scoreMax, n, levels);
        for (size_t q = 0; q < policies.size(); ++q) {
            // Spreads the policies 8 apart around the slot's centre so their ranges don't overlap:
            // three policies sit at -8, 0 and 8.
            const float dx = (static_cast<float>(q) - 0.5f * static_cast<float>(policies.size() - 1)) * 8.f;
            glm::vec2 last{0.f};
            bool have = false;
            for (int i = 0; i < n; ++i) {
                auto it = at.find({levels[size_t(i)], policies[q]});
                if (it == at.end()) {
                    // Breaks the line at a level this policy has no row for, rather than joining
                    // its neighbours across the gap.
                    have = false;
                    continue;
                }
                const BalanceRow& r = *it->second;
                const float x = slotX(i) + dx;
                // The extra 1 at the lower end keeps the bar visible when lowest and highest are
                // equal.
                pic.Rect(x - 1.5f, p.Y(r.scoreMax), x + 1.5f, p.Y(r.scoreMin) + 1.f, WithAlpha(colour(q), 110));
                const glm::vec2 pt(x, p.Y(r.scoreMedian));
                if (have) pic.Line(last, pt, 2.5f, colour(q));
                pic.Disc(pt, 4.f, colour(q));
                if (r.wins < r.runs)
                    pic.Text(x, p.Y(r.scoreMax) - 6.f, fmt::format("{}/{}", r.wins, r.runs), 12.f, kLostRun, TextAlign::Center);
                last = pt;
                have = true;
            }
        }
    }
    // ---- notes lost by cause: stacked bars, one a policy
    {
        // With nothing lost the floor of 1 gives a readable axis, 0 to 1.2 in steps of 0.2.
        const Panel p = Axes(pic, kHeading + kPanel + kPanelGap, "Notes lost", "per run (mean), by what took them",
                             std::max(lostMax, 1.0), n, levels);
        // A group of bars fills at most 80% of its slot: 20 levels make slots of 42, so three
        // policies get 11.2 each.
        const float barW = std::min(26.f, slotOf * 0.8f / static_cast<float>(policies.size()));
        for (int i = 0; i < n; ++i)
            for (size_t q = 0; q < policies.size(); ++q) {
                auto it = at.find({levels[size_t(i)], policies[q]});
                if (it == at.end()) continue;
                // This is a left edge, so half the full count is subtracted, unlike the score
                // panel's centres: two bars of 26 start at -26 and 0.
                const float x0 = slotX(i) + (static_cast<float>(q) - 0.5f * static_cast<float>(policies.size())) * barW;
                double base = 0;
                // Bounded by both sizes, as `lost` may be longer than the colour table.
                for (size_t k = 0; k < it->second->lost.size() && k < std::size(kCause); ++k) {
                    const double v = it->second->lost[k];
                    if (v <= 0) continue;
                    pic.Rect(x0 + 1.f, p.Y(base + v), x0 + barW - 1.f, p.Y(base), kCause[k]);
                    base += v;
                }
                // The bar's colours are taken by the causes, so this strip names the policy. It is
                // drawn for zero losses too, which tells them from a missing row.
                pic.Rect(x0 + 1.f, p.bottom + 2.f, x0 + barW - 1.f, p.bottom + 5.f, colour(q));
            }
    }
    // ---- ride time
    {
        const Panel p = Axes(pic, kHeading + 2.f * (kPanel + kPanelGap), "Ride time", "game seconds from the first tap to the end (median)",
                             std::max(secsMax, 1.0), n, levels);
        const float barW = std::min(26.f, slotOf * 0.8f / static_cast<float>(policies.size()));
        for (int i = 0; i < n; ++i)
            for (size_t q = 0; q < policies.size(); ++q) {
                auto it = at.find({levels[size_t(i)], policies[q]});
                // `seconds` is a JSON value that may hold no number; such a row leaves its place
                // empty instead of showing a zero.
                if (it == at.end() || !it->second->seconds.is_number()) continue;
                const float x0 = slotX(i) + (static_cast<float>(q) - 0.5f * static_cast<float>(policies.size())) * barW;
                pic.Rect(x0 + 1.f, p.Y(it->second->seconds.get<double>()), x0 + barW - 1.f, p.bottom, colour(q));
            }
    }
    // Checked before Save, so a chart without labels is never written.
    if (!pic.fontError().empty()) {
        error = path + ": no labels: " + pic.fontError();
        return false;
    }
    return pic.Save(path, error);
}

}  // namespace app
