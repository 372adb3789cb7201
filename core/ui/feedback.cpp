/*
 * Stateless helpers through which interface components write text, place objects, play sounds,
 * scale a pop-in and close popups. WorldPos and PlaceAt are a pair: both treat a screen element by
 * its rectangle's centre and another object by its position, so the result of one can feed the
 * other. A null text, object or component is tolerated.
 */
#include "core/ui/feedback.h"

#include <charconv>
#include <string>

#include "core/game_manager.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/view.h"

namespace Script::UI {

void SetText(ff::UIText* text, std::string_view prefix, int64_t value) {
  if (!text) return;
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion fits.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const std::string_view number(digits, ec == std::errc{} ? static_cast<size_t>(end - digits) : 0);
  std::string& s = text->text;
  // Comparing the two parts in place spares an unchanged text both the write and a joined
  // temporary string.
  if (s.size() == prefix.size() + number.size() && s.compare(0, prefix.size(), prefix) == 0 &&
      s.compare(prefix.size(), number.size(), number) == 0)
    return;
  s.assign(prefix);
  s.append(number);
}

void SetText(ff::UIText* text, std::string_view value) {
  if (text && text->text != value) text->text.assign(value);
}

ff::Vector3 WorldPos(ff::GameObject* go) {
  if (!go) return {};
  if (auto* rt = go->GetComponent<ff::RectTransform>()) {
    const ff::Vector2 p = rt->ScreenRect().Centre();
    return {p.x, p.y, go->transform.Position().z};
  }
  return go->transform.Position();
}

void PlaceAt(ff::GameObject* go, ff::Vector3 world) {
  if (!go) return;
  if (auto* rt = go->GetComponent<ff::RectTransform>()) {
    // With the pivot at x 100 and the centre at 130 the offset is 30, so a target of 500 puts the
    // pivot at 470.
    const ff::Vector2 offset = rt->ScreenRect().Centre() - rt->ScreenPosition();  // pivot to centre
    rt->SetScreenPosition({world.x - offset.x, world.y - offset.y});
    return;
  }
  go->transform.SetPosition(world);
}

void PlaySound(std::string_view sound) {
  if (auto* gm = GameManager::Instance())
    gm->PlaySound(sound);
  else
    ff::Audio::Play(sound);
}

float PopInScale(float t, float seconds) {
  // Written as a negation so that NaN seconds also end here, along with zero, before the division.
  if (!(seconds > 0) || t >= seconds) return 1.0f;
  const float u = t <= 0 ? -1.0f : t / seconds - 1.0f;  // -1 at the start, 0 at the end
  // Ease out with an overshoot: 0 at the start, 1 at the end, about 1.1 a little before it.
  constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
  // At half time u is -0.5 and s = 1 - 0.338 + 0.425 = 1.088, which gives a scale of 1.061.
  const float s = 1.0f + c3 * u * u * u + c1 * u * u;
  return 0.3f + 0.7f * s;
}

void ClosePopupOf(ff::Component* component) {
  if (!component) return;
  if (auto* popup = component->gameObject()->GetComponentInParent<ff::Popup>())
    popup->Hide();
  else
    component->gameObject()->SetActive(false);
}

}  // namespace Script::UI
