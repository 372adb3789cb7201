#include "rush/course/block_cell.h"

#include <charconv>
#include <cmath>

#include "core/game_manager.h"
#include "core/game_settings.h"
#include "rush/course/rush_manager.h"

namespace Rush {

namespace {

// The decimal number of a text; false when the whole text is not one.
bool ParseInt(const std::string& text, int32_t* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, *out);
  return ec == std::errc{} && ptr == last && !text.empty();
}

// Writes value in decimal into text without allocating (it fits the short-string buffer).
void WriteInt(std::string& text, int32_t value) {
  char buf[16];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  text.assign(buf, ec == std::errc{} ? static_cast<size_t>(ptr - buf) : 0);
}

void Show(const ff::Ref<ff::GameObject>& go, bool on) {
  if (auto* g = go.Get(); g && g->activeSelf() != on) g->SetActive(on);
}

// Perceived lightness of a colour (0 dark .. 1 light), to keep the number readable on it.
float Lightness(ff::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace

void BlockCell::Awake() {
  showObj = box;
  if (auto* fx = boxCollidEffect.Get()) fx->gameObject()->SetActive(false);
  if (auto* manager = RushManager::Instance()) crashTimer = manager->crashTimer;
  if (auto* t = strengthText.Get()) {
    templateStrength = t->text;
    strengthFontSize = t->fontSize;
    templateTextColor = t->color;
    templateOutlineColor = t->outlineColor;
  }
  if (auto* t = energyText.Get()) templateEnergy = t->text;
  if (auto* cube = boxCube.Get())
    if (auto* r = cube->GetComponent<ff::Renderer>()) templateMat = r->material;
  templateIndex = Index;
  templateTier = tier;
}

int32_t BlockCell::ShipForce() {
  auto* gm = Script::GameManager::Instance();
  if (!gm) return 0;
  const auto ship = gm->PlayerData();
  return ship ? ship->force : 0;
}

int32_t BlockCell::Strength() const {
  const auto* t = strengthText.Get();
  int32_t v = -1;
  if (!t || !ParseInt(t->text, &v)) return -1;
  return v;
}

void BlockCell::SetStrength(int32_t value) {
  if (auto* t = strengthText.Get()) WriteInt(t->text, value);
  StyleStrength(value);
}

void BlockCell::StyleStrength(int32_t value) {
  if (mats.empty()) return;
  const bool safe = Script::GameSettings::ColourBlind() && safeMats.size() == mats.size();
  ApplyLook((safe ? safeMats : mats)[static_cast<size_t>(GetMatIndex())], value);
}

void BlockCell::ApplyLook(const ff::MaterialPtr& mat, int32_t value) {
  if (auto* cube = boxCube.Get())
    if (auto* r = cube->GetComponent<ff::Renderer>()) r->material = mat;
  // Dark digits on light boxes and light digits on dark ones; long numbers get a smaller face
  // so they stay inside the box.
  if (auto* t = strengthText.Get()) {
    const bool light = mat && Lightness(mat->color) > 0.45f;
    t->color = light ? ff::Color::Rgb(0x1a1420) : ff::Color::White();
    t->outlineColor = light ? ff::Color::Rgb(0xffffff, 0.5f) : ff::Color::Rgb(0x000000, 0.7f);
    const int64_t mag = value < 0 ? -int64_t{value} * 10 : value;  // a minus sign counts as a digit
    const float scale = mag < 100 ? 1.f : mag < 1000 ? 0.8f : mag < 10000 ? 0.64f : 0.52f;
    if (strengthFontSize > 0) t->fontSize = strengthFontSize * scale;
  }
}

int32_t BlockCell::EnergyCount() const {
  const auto* t = energyText.Get();
  if (!t) return 5;
  int32_t v = 0;
  return ParseInt(t->text, &v) ? v : 0;
}

void BlockCell::SetEnergyCount(int32_t value) {
  if (auto* t = energyText.Get()) WriteInt(t->text, value);
}

int BlockCell::GetMatIndex() const {
  const int64_t s = Strength();
  if (s < 0 || mats.empty()) return 0;
  const int64_t f = ShipForce();
  const int m = static_cast<int>(mats.size());
  int k = 0;
  while (k + 1 < m && s >= 5 * f * (k + 1)) ++k;
  return k;
}

void BlockCell::ChangeType(BlockType t) {
  Show(showObj, false);
  if (t == BlockType::Box) {
    Show(box, true);
    showObj = box;
  } else if (t == BlockType::Energy) {
    Show(energy, true);
    showObj = energy;
  }
  type = t;
  // A new filling: the cell can be touched again as what it now is.
  isDead = false;
  SetTouchable(t == BlockType::Box || t == BlockType::Energy);
}

bool BlockCell::GetDamage(float dmg) {
  getDmg += dmg;
  const auto whole = static_cast<int32_t>(std::trunc(getDmg));
  if (whole > 0)
    SetStrength(Strength() - whole);
  else
    SetStrength(Strength());
  if (getDmg > 1.0f) getDmg = 0;
  return CheckDeath();
}

bool BlockCell::CheckDeath() {
  if (Strength() > 0) return false;
  // A dead box bursts once; calls after that find it already gone.
  if (auto* b = box.Get(); b && b->activeSelf()) {
    b->SetActive(false);
    StartCrashEffct();
  }
  SetTouchable(false);
  return true;
}

void BlockCell::StartCrashEffct() {
  if (auto* fx = crashEffect.Get()) {
    if (!fx->gameObject()->activeSelf()) fx->gameObject()->SetActive(true);
    fx->Play();
  }
}

bool BlockCell::Touchable() const {
  const auto* c = blockCollider.Get();
  return c && c->IsActiveAndEnabled();
}

void BlockCell::Touched() {
  if (type == BlockType::Energy) SetTouchable(false);
}

void BlockCell::ResetToTemplate() {
  Index = templateIndex;
  tier = templateTier;
  // A fraction of damage left from the last filling would shorten the next box's life.
  getDmg = 0;
  if (auto* t = strengthText.Get()) {
    t->text = templateStrength;
    t->color = templateTextColor;
    t->outlineColor = templateOutlineColor;
    if (strengthFontSize > 0) t->fontSize = strengthFontSize;
  }
  if (auto* t = energyText.Get()) t->text = templateEnergy;
  if (auto* cube = boxCube.Get())
    if (auto* r = cube->GetComponent<ff::Renderer>()) r->material = templateMat;
  Show(energy, false);
  for (auto& piece : barriers) Show(piece, false);
  Show(brObj, false);
  // A burst of the last filling must not fly on at the cell's new place.
  if (auto* fx = crashEffect.Get()) {
    fx->Stop();
    fx->Clear();
  }
  if (auto* fx = boxCollidEffect.Get()) {
    fx->Stop();
    fx->Clear();
    Show(ff::Ref<ff::GameObject>(fx->gameObject()), false);
  }
  ChangeType(BlockType::Box);
  Show(ff::Ref<ff::GameObject>(gameObject()), true);
}

void BlockCell::SetTouchable(bool on) {
  if (auto* c = blockCollider.Get(); c && c->enabled() != on) c->SetEnabled(on);
}

void BlockTrigger::OnTriggerEnter(ff::Collider& other) {
  // Only a moving body (the ship) touches cells: static pieces never meet.
  if (!other.attachedRigidbody()) return;
  if (auto* c = cell.Get()) c->Touched();
}

}  // namespace Rush
