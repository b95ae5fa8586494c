// Field tables of the UI widgets. A button's onClick is a list of bindings
// (object + component + method), checked against the method registry.
#include "platform/assets/component_registry.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

namespace platform::assets::detail {

// Registers the canvas, layout, text, slider and button tables, and the alignment names that text
// uses, in the registry passed in by RegisterEngineComponents. Nearly all fields are written
// directly into their members; the slider's value is the one that goes through a setter and so
// depends on the order of its table.
void RegisterUiComponents(ComponentRegistry& r) {
    using namespace platform::ui;
    // Must list every value a file may use: the name is the only link between the text and the
    // enumerator.
    r.AddEnum(typeid(TextAlignment), MakeEnumInfo<TextAlignment>("TextAlignment", {
        {"UpperLeft", TextAlignment::UpperLeft}, {"UpperCenter", TextAlignment::UpperCenter},
        {"UpperRight", TextAlignment::UpperRight}, {"MiddleLeft", TextAlignment::MiddleLeft},
        {"MiddleCenter", TextAlignment::MiddleCenter}, {"MiddleRight", TextAlignment::MiddleRight},
        {"LowerLeft", TextAlignment::LowerLeft}, {"LowerCenter", TextAlignment::LowerCenter},
        {"LowerRight", TextAlignment::LowerRight},
    }));
    r.AddComponent(MakeComponentType<Canvas>("Canvas", {
        PLATFORM_FIELD(Canvas, referenceResolution),
        PLATFORM_FIELD(Canvas, matchWidthOrHeight),
        PLATFORM_FIELD(Canvas, sortingOrder),
    }));
    r.AddComponent(MakeComponentType<RectTransform>("RectTransform", {
        PLATFORM_FIELD(RectTransform, anchorMin),
        PLATFORM_FIELD(RectTransform, anchorMax),
        PLATFORM_FIELD(RectTransform, pivot),
        PLATFORM_FIELD(RectTransform, anchoredPosition),
        PLATFORM_FIELD(RectTransform, sizeDelta),
    }));
    r.AddComponent(MakeComponentType<Text>("Text", {
        PLATFORM_FIELD(Text, text),
        PLATFORM_FIELD(Text, fontSize),
        PLATFORM_FIELD(Text, color),
        PLATFORM_FIELD(Text, alignment),
        PLATFORM_FIELD(Text, raycastTarget),
    }));
    // For {"value": 50, "minValue": 0, "maxValue": 100} the range is set first and SetValue keeps
    // 50. With value earlier in the table, it would be clamped to whatever range the slider had
    // before.
    r.AddComponent(MakeComponentType<Slider>("Slider", {
        PLATFORM_FIELD(Slider, minValue),
        PLATFORM_FIELD(Slider, maxValue),
        // After the range: SetValue clamps to it.
        PLATFORM_PROPERTY(Slider, value, &Slider::clampedValue, &Slider::SetValue),
        PLATFORM_FIELD(Slider, backgroundColor),
        PLATFORM_FIELD(Slider, fillColor),
    }));
    // onClick may name objects of the same file. MakeField adds a remap step when the field's
    // codec can hold references, which lets a copied button point into its own copy.
    r.AddComponent(MakeComponentType<Button>("Button", {
        PLATFORM_FIELD(Button, interactable),
        PLATFORM_FIELD(Button, onClick),
        PLATFORM_FIELD(Button, normalColor),
        PLATFORM_FIELD(Button, pressedColor),
        PLATFORM_FIELD(Button, disabledColor),
    }));
}

}  // namespace platform::assets::detail
