/*
 * Turns a built level template into a flat plan and paints that plan as a picture seen from above.
 * Reading walks the object tree once, sorts objects into kinds by tag, component and shape, and
 * gathers totals and the z range on the way. Drawing works from the plan alone, with an optional
 * ride laid over it, so the template is not needed once the plan exists. Points are (x, z) pairs
 * throughout, so the y of a plan point or size means distance along the track.
 */
#include "app/level_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/run_watch.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "run/hit_check.hpp"
#include "run/traps.hpp"

namespace app {

namespace {

using Kind = MapItem::Kind;
using platform::render::TextAlign;

constexpr float kPx = 8.f;            // pixels a world unit, both ways
constexpr float kHalfWidth = 7.f;     // units each side of the centre line drawn (the finish machine stands at 5.5)
constexpr float kTrackPieceMin = 20.f;  // a box renderer this long (units along z) is track
constexpr float kMarkEvery = 10.f;    // units between distance marks
constexpr float kLeftMargin = 34.f, kColumnGap = 18.f, kColumnPad = 12.f;
constexpr float kHeading = 78.f, kLegend = 58.f;
constexpr float kMinSheetWidth = 760.f;
constexpr float kSamePlace = 2.f;     // units: losses this close are marked once

const Rgba kText = HexColour("#e8ecf2"), kDim = HexColour("#8d96a8"), kMark = HexColour("#5b6273");
// Indexed by MapItem::tier, so the order must stay money, gold, gem.
const Rgba kTier[3] = {HexColour("#7dffb0"), HexColour("#ffc62e"), HexColour("#c58cff")};
const Rgba kGateUp = HexColour("#138a3e"), kGateDown = HexColour("#ff5a4f");
const Rgba kAtm = HexColour("#f0b429"), kCard = HexColour("#4d8df7"), kHand = HexColour("#f2a88b");
const Rgba kTrap = HexColour("#ff7b2e"), kConveyer = HexColour("#7a8194"), kFinishAtm = HexColour("#f0b429");
// Indexed by RideLine::Loss::kind, in the order of RunWatch::kKinds; a kind outside 0 to 4 would
// read past the end.
const Rgba kLoss[5] = {HexColour("#4d8df7"), HexColour("#f2a88b"), HexColour("#ff7b2e"), HexColour("#ff9f6e"),
                       HexColour("#f0b429")};

// Climbs from the object itself through its parents and stops at the nearest one with a Traps
// component. `mover` is set only when the result is true.
bool Moved(const platform::GameObject& go, const platform::GameObject*& mover) {
    for (const platform::Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<Traps>()) {
            mover = &t->gameObject();
            return true;
        }
    return false;
}

glm::vec2 Xz(const glm::vec3& v) { return {v.x, v.z}; }

// The trigger box's footprint (across, along), or `fallback`.
glm::vec2 Footprint(const platform::GameObject& go, glm::vec2 fallback, glm::vec2& centre) {
    // The object's own position is the centre unless a box is found, so `centre` is filled in on
    // the fallback path too.
    centre = Xz(go.transform().position());
    if (const auto* box = go.GetComponent<platform::BoxCollider>()) {
        const glm::vec3 s = box->size * glm::abs(go.transform().lossyScale());
        // The collider may sit off the object's origin, so its local centre is taken to world
        // space rather than using the object's position.
        centre = Xz(go.transform().TransformPoint(box->center));
        return {s.x, s.z};
    }
    return fallback;
}

// Depth-first visit that adds at most one item per object. The order of the tests matters: tags
// come before the track's shape test, and an obstacle is tried as a moving trap before it counts
// as a standing one.
void Walk(const platform::GameObject& go, LevelPlan& plan, bool isRoot) {
    MapItem it;
    bool add = true;
    const std::string& tag = go.tag;
    const platform::GameObject* mover = nullptr;
    if (tag == "Cash") {
        it.kind = Kind::Note;
        it.centre = Xz(go.transform().position());
        // Notes are drawn at one fixed size, about 7 by 4 pixels at 8 pixels a unit, whatever
        // their collider.
        it.size = {0.9f, 0.5f};
        // gemCheck wins over goldCheck when both are set, and a note without a HitCheck counts as
        // money.
        if (const auto* hc = go.GetComponent<HitCheck>()) it.tier = hc->gemCheck ? 2 : hc->goldCheck ? 1 : 0;
        ++plan.notes[it.tier];
    } else if (tag == "Change" || tag == "ChangeLow") {
        it.kind = tag == "Change" ? Kind::GateUp : Kind::GateDown;
        it.size = Footprint(go, {2.5f, 0.4f}, it.centre);
    } else if (tag == "Atm") {
        it.kind = Kind::Atm;
        it.size = Footprint(go, {2.2f, 1.2f}, it.centre);
    } else if (tag == "FinishAtm") {
        it.kind = Kind::FinishAtm;
        it.size = Footprint(go, {2.2f, 3.f}, it.centre);
    } else if (tag == "Finish") {
        it.kind = Kind::Finish;
        it.size = Footprint(go, {8.f, 0.6f}, it.centre);
        // centre.y holds the world z here, because Xz puts z in the second place.
        plan.finishZ = it.centre.y;
    } else if (tag == "Conveyer") {
        it.kind = Kind::Conveyer;
        it.size = Footprint(go, {11.f, 1.f}, it.centre);
    } else if (tag == "Multiplier") {
        it.kind = Kind::Step;
        it.size = Footprint(go, {3.6f, 0.8f}, it.centre);
        // Replaces the collider's centre that Footprint has just written; only the size is kept
        // from the box.
        it.centre = Xz(go.transform().position());
        ++plan.steps;
        // Each labelled step overwrites the label, so the last one in tree order is the one
        // reported as the top.
        for (const platform::Transform* c : go.transform().children())
            if (const auto* label = c->gameObject().GetComponent<platform::TextMesh>()) plan.topLabel = label->text;
    } else if ((tag == "CreditCard" || tag == "hand") && Moved(go, mover)) {
        it.kind = tag == "CreditCard" ? Kind::Spinner : Kind::HandTrap;
        glm::vec2 c;
        it.size = Footprint(go, {1.f, 1.f}, c);
        // The item is centred on the object that carries the Traps, not on the blade, since that
        // is the point it turns about and moves from.
        it.centre = Xz(mover->transform().position());
        // A blade turning about its post sweeps a circle as wide as it is long.
        const float reach = glm::length(c - it.centre) + 0.5f * std::max(it.size.x, it.size.y);
        // The size becomes the circle's diameter. A 3 by 1 box whose centre is 1 unit from the
        // post reaches 1 + 1.5 = 2.5 units, so the size is 5 by 5.
        it.size = glm::vec2(2.f * reach);
        glm::vec2 at = it.centre;
        it.path.push_back(at);
        // Move vectors are added up, so the path holds positions, not offsets: from (0, 40), moves
        // of (3, 0) and (-3, 0) give (0, 40), (3, 40), (0, 40). Other phases add no point, and a
        // trap that only turns keeps a path of one point.
        if (const auto* traps = mover->GetComponent<Traps>())
            for (const Phase& p : traps->Phases)
                if (p.mode == mode::move) {
                    at += Xz(p.vector);
                    it.path.push_back(at);
                }
    } else if (tag == "CreditCard" || tag == "hand") {
        it.kind = tag == "CreditCard" ? Kind::Card : Kind::Hand;
        it.size = Footprint(go, {1.8f, 0.5f}, it.centre);
    } else if (const auto* r = go.GetComponent<platform::MeshRenderer>();
               r && r->mesh == platform::MeshKind::Box && r->model.empty() && go.transform().lossyScale().z >= kTrackPieceMin) {
        it.kind = Kind::Track;
        it.centre = Xz(go.transform().position());
        const glm::vec3 s = glm::abs(go.transform().lossyScale());
        it.size = {s.x, s.z};
        // A track piece without a material falls back to the grey of the distance marks.
        it.colour = r->sharedMaterial() ? FromFloat(r->sharedMaterial()->color) : kMark;
    } else {
        // Not drawn itself, but its children are still visited below, which is how items inside
        // plain groups are found.
        add = false;
    }
    // The root is the level as a whole, so it never becomes an item.
    if (add && !isRoot) plan.items.push_back(it);
    // A template copy's parts are drawn with it; only the track's pieces and
    // the plain groups of the level are looked into.
    if (add && it.kind != Kind::Track) return;
    for (const platform::Transform* c : go.transform().children()) Walk(c->gameObject(), plan, false);
}

// Formats one number; `f` must hold exactly one conversion for a double. Text over 63 characters
// is cut.
std::string Fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

}  // namespace

// Sorting and the z range come after the walk because both need the full list of items.
LevelPlan ReadLevelPlan(const platform::GameObject& root, std::string title) {
    LevelPlan plan;
    plan.title = std::move(title);
    Walk(root, plan, true);
    // Track pieces first, so everything else is drawn over them.
    std::stable_sort(plan.items.begin(), plan.items.end(),
                     [](const MapItem& a, const MapItem& b) { return (a.kind == Kind::Track) > (b.kind == Kind::Track); });
    bool any = false;
    for (const MapItem& it : plan.items) {
        const float lo = it.centre.y - it.size.y * 0.5f, hi = it.centre.y + it.size.y * 0.5f;
        // The first item sets both ends of the range; starting from the default 0 would pull a
        // range that lies wholly on one side of it.
        plan.zMin = any ? std::min(plan.zMin, lo) : lo;
        plan.zMax = any ? std::max(plan.zMax, hi) : hi;
        any = true;
    }
    // The range is widened to take in z = 0 and rounded outwards to whole marks: items from -4 to
    // 203 give -10 to 210. An empty level gives 0 to 10, so the span is never zero when the map is
    // drawn.
    plan.zMin = std::floor(std::min(plan.zMin, 0.f) / kMarkEvery) * kMarkEvery;
    plan.zMax = std::ceil(std::max(plan.zMax, plan.zMin + kMarkEvery) / kMarkEvery) * kMarkEvery;
    return plan;
}

// With a span of 220 and columnUnits of 100, ceil(2.2) makes 3 columns; 220 / 3 = 73.3 then rounds
// up to 80 units each, so the last column runs 20 units past the level. The small 1e-4 keeps a
// rounding error just above a whole number from adding a column or a mark.
Picture DrawLevelMap(const LevelPlan& plan, const RideLine* ride, float columnUnits) {
    const float span = plan.zMax - plan.zMin;
    const int columns = std::max(1, static_cast<int>(std::ceil(span / columnUnits - 1e-4f)));
    // Columns of equal length, in whole distance marks.
    const float colUnits = std::ceil(span / static_cast<float>(columns) / kMarkEvery - 1e-4f) * kMarkEvery;
    const float colWidth = kLeftMargin + 2.f * kHalfWidth * kPx;
    // Three columns need 18 + 3 * (146 + 18) = 510 pixels, so the minimum of 760 applies, which
    // leaves room for the heading lines.
    const float sheetW = std::max(kMinSheetWidth, kColumnGap + columns * (colWidth + kColumnGap));
    const float top = kHeading + kLegend;
    const float colH = colUnits * kPx + 2.f * kColumnPad;
    Picture pic(static_cast<int>(sheetW), static_cast<int>(top + colH + kColumnGap), HexColour(kMapBackground));

    // ---- heading
    pic.Text(kColumnGap, 26.f, plan.title, 20.f, kText);
    std::string facts = std::to_string(plan.notes[0] + plan.notes[1] + plan.notes[2]) + " notes (" +
                        std::to_string(plan.notes[0]) + " money, " + std::to_string(plan.notes[1]) + " gold, " +
                        std::to_string(plan.notes[2]) + " gem)";
    // Relies on -1 standing for no finish line.
    if (plan.finishZ >= 0.f) facts += ", finish line at " + Fmt("%.0f", plan.finishZ);
    if (plan.steps) facts += ", tower of " + std::to_string(plan.steps) + " steps up to " + plan.topLabel;
    pic.Text(kColumnGap, 48.f, facts, 14.f, kDim);
    if (ride) {
        int lost[5] = {0, 0, 0, 0, 0}, total = 0;
        for (const auto& l : ride->losses) {
            lost[l.kind] += l.notes;
            total += l.notes;
        }
        std::string line = ride->policy + " autopilot: " + ride->outcome + ", score " + Fmt("%.0f", ride->score) + ", " +
                           Fmt("%.1f", ride->seconds) + " s; " + std::to_string(total) + " notes lost";
        std::string parts;
        // Only kinds that cost notes are listed, so a ride without losses ends with the total and
        // no brackets.
        for (int k = 0; k < 5; ++k)
            if (lost[k]) parts += (parts.empty() ? "" : ", ") + std::string(RunWatch::kKinds[size_t(k)]) + " " + std::to_string(lost[k]);
        if (!parts.empty()) line += " (" + parts + ")";
        pic.Text(kColumnGap, 68.f, line, 14.f, HexColour(kMapRide));
    }

    // ---- legend
    struct Key {
        const char* name;
        Rgba colour;
    };
    const Key keys[] = {{"money", kTier[0]}, {"gold", kTier[1]},   {"gem", kTier[2]},     {"gate up", kGateUp},
                        {"gate down", kGateDown}, {"cash machine", kAtm}, {"card", kCard}, {"hand", kHand},
                        {"trap", kTrap},     {"finish", HexColour(kMapFinish)}, {"ride", HexColour(kMapRide)}};
    float lx = kColumnGap, ly = kHeading + 14.f;
    for (const Key& k : keys) {
        const float w = 16.f + pic.TextWidth(k.name, 13.f) + 16.f;
        // Starts a new row when the entry would pass the right margin. Baselines fall at 92 and
        // 114 and the columns start at 136, so there is room for two rows; more keys may need a
        // larger kLegend.
        if (lx + w > sheetW - kColumnGap) {
            lx = kColumnGap;
            ly += 22.f;
        }
        pic.Rect(lx, ly - 10.f, lx + 11.f, ly + 1.f, k.colour);
        pic.Text(lx + 16.f, ly, k.name, 13.f, kText);
        lx += w;
    }

    // Losses at one place (a hand that takes note after note) are one mark with their sum.
    std::vector<RideLine::Loss> losses;
    if (ride)
        for (const auto& l : ride->losses) {
            // Each loss is compared with the first one of its mark, which does not move. Losses of
            // one kind at z 50, 51 and 52.5 on one line give two marks, as the third is 2.5 units
            // from the first.
            auto same = std::find_if(losses.begin(), losses.end(), [&](const RideLine::Loss& m) {
                return m.kind == l.kind && glm::length(m.at - l.at) < kSamePlace;
            });
            if (same != losses.end()) same->notes += l.notes;
            else losses.push_back(l);
        }

    for (int col = 0; col < columns; ++col) {
        const float z0 = plan.zMin + col * colUnits, z1 = z0 + colUnits;
        const float cx0 = kColumnGap + col * (colWidth + kColumnGap);
        const float trackX0 = cx0 + kLeftMargin;
        // Maps world (x, z) to sheet pixels for this column. Pixel y grows downwards, so z is
        // measured back from z1 and the ride runs up the page. In a first column from -10 to 70,
        // the point (0, 0) lands at x = 18 + 34 + 56 = 108, y = 136 + 12 + 560 = 708.
        auto P = [&](glm::vec2 xz) {
            return glm::vec2(trackX0 + (xz.x + kHalfWidth) * kPx, top + kColumnPad + (z1 - xz.y) * kPx);
        };
        auto Box = [&](glm::vec2 c, glm::vec2 s, Rgba colour) {
            const glm::vec2 a = P(c - s * 0.5f), b = P(c + s * 0.5f);
            pic.Rect(a.x, a.y, b.x, b.y, colour);
        };
        // Every column draws the whole plan and the clip keeps its own stretch, so an item across
        // a column's end shows in both columns without being split by hand.
        pic.SetClip(static_cast<int>(trackX0), static_cast<int>(top), static_cast<int>(trackX0 + 2.f * kHalfWidth * kPx),
                    static_cast<int>(top + colH));

        // Start values the wrong way round: without any track piece the lane loop begins beyond
        // its end and draws nothing.
        float trackLo = 1e9f, trackHi = -1e9f;
        for (const MapItem& it : plan.items)
            if (it.kind == Kind::Track) {
                Box(it.centre, it.size, it.colour);
                trackLo = std::min(trackLo, it.centre.y - it.size.y * 0.5f);
                trackHi = std::max(trackHi, it.centre.y + it.size.y * 0.5f);
            }
        // Lanes: the three the levels use (x -3, 0, 3), divided at +-1.5.
        for (float x : {-1.5f, 1.5f})
            for (float z = std::max(trackLo, z0); z < std::min(trackHi, z1); z += 2.f)
                pic.Line(P({x, z}), P({x, std::min(z + 1.f, trackHi)}), 1.f, WithAlpha(kMark, 150));
        // The 1e-3 lets the mark at z1 through despite float error, so a boundary mark appears at
        // the top of one column and the bottom of the next.
        for (float z = std::ceil(z0 / kMarkEvery) * kMarkEvery; z <= z1 + 1e-3f; z += kMarkEvery)
            pic.Line(P({-kHalfWidth, z}), P({kHalfWidth, z}), 1.f, WithAlpha(kMark, 90));

        for (const MapItem& it : plan.items) {
            switch (it.kind) {
                case Kind::Track: break;
                case Kind::Conveyer: Box(it.centre, it.size, kConveyer); break;
                case Kind::FinishAtm: Box(it.centre, it.size, kFinishAtm); break;
                case Kind::Finish: {
                    // A thin trigger box is drawn at least 0.8 units deep, about 6 pixels, so the
                    // line stays visible.
                    Box(it.centre, {it.size.x, std::max(it.size.y, 0.8f)}, HexColour(kMapFinish));
                    break;
                }
                case Kind::Step: Box(it.centre, it.size, WithAlpha(HexColour(kMapFinish), 60)); break;
                case Kind::GateUp:
                case Kind::GateDown: {
                    const bool up = it.kind == Kind::GateUp;
                    const Rgba c = up ? kGateUp : kGateDown;
                    Box(it.centre, {it.size.x, std::max(it.size.y, 1.f)}, WithAlpha(c, 220));
                    // The arrow the gate shows: up (+z) for an upgrade, down for a downgrade.
                    const glm::vec2 o = P(it.centre);
                    // Pixel y grows downwards, so the tip of an upgrade's arrow needs a negative
                    // offset: 7 pixels above the centre, with the base 1 pixel below it.
                    const float h = 7.f, w = 5.f, dir = up ? -1.f : 1.f;
                    pic.Triangle(o + glm::vec2(0, dir * h), o + glm::vec2(-w, -dir * 1.f), o + glm::vec2(w, -dir * 1.f), kText);
                    break;
                }
                case Kind::Atm: Box(it.centre, it.size, kAtm); break;
                case Kind::Card: Box(it.centre, it.size, kCard); break;
                case Kind::Hand: Box(it.centre, it.size, kHand); break;
                case Kind::Spinner:
                case Kind::HandTrap: {
                    for (size_t k = 1; k < it.path.size(); ++k) pic.Line(P(it.path[k - 1]), P(it.path[k]), 3.f, WithAlpha(kTrap, 160));
                    // size.x is the swept diameter, so half of it is the radius: 5 units give a
                    // ring of 20 pixels.
                    pic.Ring(P(it.centre), 0.5f * it.size.x * kPx, 2.f, kTrap);
                    pic.Disc(P(it.centre), 3.f, kTrap);
                    break;
                }
                case Kind::Note: Box(it.centre, it.size, kTier[it.tier]); break;
            }
        }
        // The tower: its steps stand on one spot; say how many.
        for (const MapItem& it : plan.items)
            if (it.kind == Kind::Step) {
                const glm::vec2 p = P(it.centre);
                pic.Text(p.x, p.y + 5.f, std::to_string(plan.steps) + " steps", 12.f, kText, TextAlign::Center);
                // One label is enough, as plan.steps already counts the whole tower.
                break;
            }

        if (ride) {
            const Rgba line = HexColour(kMapRide);
            for (size_t k = 1; k < ride->path.size(); ++k) pic.Line(P(ride->path[k - 1]), P(ride->path[k]), 2.f, line);
            for (const auto& l : losses) {
                const glm::vec2 p = P(l.at);
                // The wider white cross goes first and leaves a pale edge around the coloured one,
                // which keeps it readable over items of a similar colour.
                pic.Cross(p, 5.f, 3.f, HexColour("#ffffff"));
                pic.Cross(p, 5.f, 1.5f, kLoss[l.kind]);
                const std::string count = "-" + std::to_string(l.notes);
                const float w = pic.TextWidth(count, 12.f);
                // A plate in the background colour, sized to the text, keeps the count legible
                // over the track and the ride's line.
                pic.Rect(p.x + 6.f, p.y - 7.f, p.x + 10.f + w, p.y + 7.f, WithAlpha(HexColour(kMapBackground), 210));
                pic.Text(p.x + 8.f, p.y + 4.f, count, 12.f, kText);
            }
        }

        // Distance marks in the margin.
        pic.SetClip(static_cast<int>(cx0), static_cast<int>(top), static_cast<int>(trackX0), static_cast<int>(top + colH));
        for (float z = std::ceil(z0 / kMarkEvery) * kMarkEvery; z <= z1 + 1e-3f; z += kMarkEvery) {
            const glm::vec2 p = P({-kHalfWidth, z});
            pic.Rect(p.x - 6.f, p.y - 0.5f, p.x, p.y + 0.5f, kDim);
            pic.Text(p.x - 8.f, p.y + 4.f, Fmt("%.0f", z), 11.f, kDim, TextAlign::Right);
        }
        // The frame lies a pixel outside the track area, so the clip has to go before it is drawn.
        pic.ClearClip();
        pic.Frame(trackX0 - 1.f, top, trackX0 + 2.f * kHalfWidth * kPx + 1.f, top + colH, 1.f, kMark);
    }
    return pic;
}

}  // namespace app
