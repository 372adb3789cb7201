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

// A generated picture of the screen's small shapes ("ui-disc", "ui-ring", "ui-gear", "ui-hand": a
// hand pointing up, its fingertip at the top centre), made on first use.
ff::Sprite UiSprite(std::string_view name);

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
// A button: a picture of that colour that catches the finger.
ff::Button* MakeButton(ff::GameObject* go, ff::Color colour);
// The picture of a video button while no video can be watched ("ui-locked", made on first use):
// a flat grey that dims the button's colour, on top of the dimming of a button that takes no
// press. A video button that can be watched shows no picture, its plain colour.
std::string LockedLook();

}  // namespace Script::UI::kit
