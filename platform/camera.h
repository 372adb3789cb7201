#pragma once
// Cameras and the screen.
//
// A world camera looks along its +z (forward) with world y up; it maps the world onto the whole
// logical screen (platform/draw.h: 1080x1920 px, origin top-left, y down). Viewport coordinates
// are screen coordinates divided by the screen size: (0,0) top-left, (1,1) bottom-right.
//
// A pixel-space camera (pixelSpace = true) is the UI camera: one world unit is one screen
// pixel, y down, origin top-left, so a canvas object's world position is its screen position.
// It paints nothing itself; canvases are painted as the screen layer.
//
// Main thread only. The conversions below read the camera's world placement (a walk up its
// parents), allocate nothing, and ignore the camera's scale.
#include <cstdint>

#include "platform/draw.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace ff {

namespace Screen {
constexpr int width = kScreenWidth;
constexpr int height = kScreenHeight;
}  // namespace Screen

/// A camera joins its world's camera list while enabled (OnEnable/OnDisable).
class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 10;   // half the screen height, in world units
  float fieldOfView = 60;        // vertical, degrees (perspective)
  float nearClip = 0.3f;
  float farClip = 1000;
  float depth = 0;               // world cameras paint in rising depth order
  uint32_t cullingMask = ~0u;    // paints renderers whose layer bit is set here
  bool pixelSpace = false;
  Color backgroundColor = Color::Rgb(0x10141c);

  /// Of the current world: the enabled camera tagged "MainCamera", else the first enabled world
  /// camera (in enabling order); pixel-space cameras never count. nullptr if none, or outside
  /// any world. O(cameras).
  static Camera* main();

  /// screen.z / result.z: distance in front of the camera along its forward axis. A perspective
  /// camera scales points nearer than nearClip (or behind it) as if at nearClip: they do not
  /// flip. A pixel-space camera returns the point unchanged.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The inverse of WorldToScreenPoint (for a perspective camera, where screen.z >= nearClip).
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  /// Divides by the logical screen size (z kept); pure.
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const { return ScreenToViewportPoint(WorldToScreenPoint(world)); }
  /// Screen pixels per world unit at a distance in front of the camera (clamped to nearClip
  /// for a perspective camera; any distance for an orthographic one, 1 for pixel space).
  float PixelsPerUnit(float distance) const;
  int pixelWidth() const { return kScreenWidth; }
  int pixelHeight() const { return kScreenHeight; }

  /// Camera-space position (x right, y up, z forward) of a world point.
  Vector3 ToView(Vector3 world) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ff
