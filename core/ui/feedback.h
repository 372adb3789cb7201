#pragma once
// Small helpers the merge screen's components share: text writes that reuse the text's buffer,
// the answer to a purchase that finds the bag full, and closing the popup a component sits in.
#include <cstdint>
#include <string_view>

#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::UI {

// text = prefix + the decimal value, written into the text's own buffer (no allocation once it
// has held a text as long); nothing happens for a missing text.
void SetText(ff::UIText* text, std::string_view prefix, int64_t value);
void SetText(ff::UIText* text, std::string_view value);

// Where an object is in the world; for a screen element, the centre of its rectangle.
ff::Vector3 WorldPos(ff::GameObject* go);
// Puts an object at a world position (a screen element: the centre of its rectangle).
void PlaceAt(ff::GameObject* go, ff::Vector3 world);

// A named sound of the game, through the game state when it exists.
void PlaySound(std::string_view sound);

// The scale of something popping in, t seconds after it appeared: from 0.3 it springs past full
// size and settles at exactly 1 once seconds have gone (and stays 1 after), so a picture taken
// after the pop sees nothing of it.
float PopInScale(float t, float seconds);

// Hides the popup the component belongs to (the view system destroys it once hidden); a
// component outside any popup deactivates its object instead.
void ClosePopupOf(ff::Component* component);

}  // namespace Script::UI
