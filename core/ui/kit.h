#pragma once
// The UI kit of the game's screens: the small steps every authored screen repeats, for the merge
// screen and the rush screen alike, with the colours both use so the two modes read as one game.
#include <string>
#include <string_view>

#include "platform/draw.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ff {
class Button;
}

namespace Script::UI::kit {

// A generated picture of the screen's small shapes, made once on first use. White, tinted by the
// image: "ui-disc", "ui-ring", "ui-gear", "ui-hand" (a hand pointing up, its fingertip at the top
// centre); the button's looks "ui-button" and "ui-button-down" (pressed), "ui-plate" (a rounded
// plate). In their own colours (show them on a white image): "ui-coin", "ui-gem" (the money's
// and the gems' icons), "ui-panel" (a popup's frame).
ff::Sprite UiSprite(std::string_view name);

// The edges of the kit's nine-slice looks, in their pictures' texels (= screen px at scale 1):
// the button's rounded corners and, at its bottom, its shadow; the plate's corners; the panel's
// corners and, at its top, its title band.
inline constexpr ff::SliceBorder kButtonSlice{24, 24, 24, 32};
inline constexpr ff::SliceBorder kPlateSlice{18, 18, 18, 18};
inline constexpr ff::SliceBorder kPanelSlice{40, 170, 40, 44};
// The panel's title band: its top this tall, a gold rule at its foot. Titles sit inside it.
inline constexpr float kTitleBand = 156;

inline const ff::Color kPanel = ff::Color::Rgb(0x16213a);  // popup panels
inline const ff::Color kText = ff::Color::Rgb(0xf4f6fb);   // light text on the dark panels
inline const ff::Color kGold = ff::Color::Rgb(0xffd23f);   // money, records
inline const ff::Color kBuy = ff::Color::Rgb(0x1f9d55);    // a plain claim or purchase
inline const ff::Color kVideo = ff::Color::Rgb(0xe67e22);  // anything a video pays for

// An element at r, measured from the parent's top-left; it scales about its centre.
ff::GameObject* Box(ff::GameObject* parent, std::string name, ff::Rect r);
// An element covering its parent, less inset on every side.
ff::GameObject* Stretched(ff::GameObject* parent, std::string name, float inset = 0);
// A flat picture of that colour; raycast says whether it catches the finger.
ff::UIImage* Image(ff::GameObject* go, ff::Color colour, bool raycast);
// Outlined text that shrinks a long text to fit, never below a small label (32 px).
ff::UIText* Text(ff::GameObject* go, std::string text, float size, ff::Color colour = kText,
                 ff::HAlign h = ff::HAlign::Centre);
// Text over the whole of the parent, in a child of that name.
ff::UIText* Label(ff::GameObject* parent, std::string name, std::string text, float size, ff::Color colour = kText);
// A button of that colour that catches the finger: rounded, lit from above, on a soft shadow;
// while a finger is down on it, it sinks into its shadow and darkens.
ff::Button* MakeButton(ff::GameObject* go, ff::Color colour);
// A rounded plate of that colour (a cell, a row, a note).
ff::UIImage* Plate(ff::GameObject* go, ff::Color colour, bool raycast);
// A popup's panel: framed, rounded, with a title band across its top. It catches the finger.
ff::UIImage* Frame(ff::GameObject* go);
// The picture of a video button while no video can be watched ("ui-locked", made on first use):
// the button's released look dimmed to a grey that darkens its colour, on top of the dimming of
// a button that takes no press. A video button that can be watched shows the plain button look.
std::string LockedLook();

}  // namespace Script::UI::kit
