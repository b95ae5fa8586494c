#pragma once
// UIBurst: particle bursts drawn in the UI, over every screen (the engine's
// particle systems live in the 3D view, under the UI). Each time its object
// becomes active it throws `count` small images from its own centre:
//  - Burst: outwards in every direction, `distance` canvas units over
//    `lifetime` s (OutQuad), shrinking to nothing, fading in the last half
//    (the sparks of a star landing);
//  - Confetti: from above the top edge of its rectangle, falling past the
//    bottom over `lifetime` s with a sideways drift and a flip (the flakes'
//    height breathing with their fall).
// Pieces take their colours in turn from `colors` and directions and sizes
// from the engine's seeded random numbers, so a run shows the same shower
// every time. They are children of this object and go when their flight
// ends (or with it).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/component.hpp"

enum class UIBurstMode { Burst, Confetti };

class UIBurst : public platform::Component {
    PLATFORM_COMPONENT(UIBurst)

    UIBurstMode mode = UIBurstMode::Burst;
    int count = 12;                 // pieces per activation, 0..512
    std::string sprite;             // picture of one piece; empty: a plain square
    std::vector<glm::vec4> colors{glm::vec4(1.f)};
    float size = 28.f;              // canvas units, the largest piece
    float distance = 220.f;         // canvas units a burst piece travels
    float lifetime = 0.6f;          // s of one piece's flight

    void OnEnable() override;

    int piecesThrown() const { return thrown_; }

private:
    void ThrowBurstPiece(int i, const glm::vec4& color);
    void ThrowConfettiPiece(int i, const glm::vec4& color);

    int thrown_ = 0;
};
