/*
 * Converts points between world, screen pixels and viewport fractions, and keeps a list of enabled
 * cameras for each world. Enabling and disabling a camera maintain that list, and main() picks
 * from it. Both world conversions scale by PixelsPerUnit at the point's view depth, which travels
 * in the screen point's z.
 */
#include "platform/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/registry.h"

namespace ff {
namespace {
constexpr float kW = kScreenWidth, kH = kScreenHeight;
}  // namespace

// Distance in pixels at which half the screen height spans half the field of view: at 90 degrees
// tan(45) is 1, giving kH / 2. The clamp keeps the tangent away from zero and from its pole at 90.
float CameraFocalPixels(const Camera& c) {
  float half = std::clamp(c.fieldOfView, 1.f, 179.f) * 0.5f * 3.14159265358979f / 180.f;
  return (kH * 0.5f) / std::tan(half);
}

namespace {
// The enabled cameras of one world (a service of its table).
struct CameraList {
  std::vector<Camera*> cams;
};
}  // namespace

const std::vector<Camera*>& CameraRegistry(const World& world) {
  static const std::vector<Camera*> none;
  const CameraList* list = world.FindService<CameraList>();
  return list ? list->cams : none;
}

void Camera::OnEnable() {
  auto& cams = gameObject()->world().Service<CameraList>().cams;
  if (std::find(cams.begin(), cams.end(), this) == cams.end()) cams.push_back(this);
}

void Camera::OnDisable() {
  if (CameraList* list = gameObject()->world().FindService<CameraList>())
    list->cams.erase(std::remove(list->cams.begin(), list->cams.end(), this), list->cams.end());
}

// A usable camera tagged MainCamera wins; otherwise the one enabled earliest.
Camera* Camera::main() {
  World* w = World::Current();
  if (!w) return nullptr;  // outside any world there is no camera
  Camera* first = nullptr;
  for (Camera* c : CameraRegistry(*w)) {
    if (!c->IsActiveAndEnabled() || c->pixelSpace) continue;
    if (c->gameObject()->tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

Vector3 Camera::ToView(Vector3 world) const {
  const Transform& t = gameObject()->transform;
  return t.Rotation().Inverse() * (world - t.Position());
}

float Camera::PixelsPerUnit(float distance) const {
  if (pixelSpace) return 1;
  // An orthographicSize of 5 shows 10 units over the screen height, so kH / 10 pixels each.
  if (orthographic) return kH / (2 * std::max(orthographicSize, 1e-4f));
  // Anything nearer than nearClip, or behind the camera, is scaled as if at nearClip.
  return CameraFocalPixels(*this) / std::max(distance, nearClip);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  if (pixelSpace) return world;
  Vector3 v = ToView(world);
  float ppu = PixelsPerUnit(v.z);
  // Screen y grows downward, hence the minus; ScreenToWorldPoint undoes it.
  return {kW * 0.5f + v.x * ppu, kH * 0.5f - v.y * ppu, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  if (pixelSpace) return s;
  float ppu = PixelsPerUnit(s.z);
  Vector3 v{(s.x - kW * 0.5f) / ppu, (kH * 0.5f - s.y) / ppu, s.z};
  const Transform& t = gameObject()->transform;
  return t.Position() + t.Rotation() * v;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const { return {s.x / kW, s.y / kH, s.z}; }
Vector3 Camera::ViewportToScreenPoint(Vector3 v) const { return {v.x * kW, v.y * kH, v.z}; }

}  // namespace ff
