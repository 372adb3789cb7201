#pragma once
// World-layer drawables: sprites, world text, triangle meshes with materials, particle effects.
//
// Each world camera paints the renderers of its world that are active and enabled, whose layer
// bit is in its cullingMask, in rising sortingOrder, then far to near, then scene order.
// Renderers under a Canvas are not painted by cameras (the UI layer is platform/ui.h);
// a ParticleEffect under a Canvas is painted in the UI layer, in canvas pixels. Renderers are
// plain data the painter (BuildDrawList) reads after the frame: main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/draw.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace ff {

/// A colour and float parameters by name. Shared between renderers through shared_ptr; call
/// Clone() for an instance of one's own before changing what others show.
class Material {
 public:
  enum class Shader : uint8_t {
    Unlit,    // color x vertex colour
    Lit,      // plus a fixed key light from the upper left and a rim light (ShadeLit)
    Fresnel,  // a rim glow: brighter towards the silhouette and with a larger "_FresnelPower"
  };

  Material() = default;
  explicit Material(std::string n, Color c = Color::White(), Shader s = Shader::Unlit)
      : name(std::move(n)), color(c), shader(s) {}

  std::string name;
  Color color = Color::White();
  Shader shader = Shader::Unlit;
  Sprite texture{};

  /// O(parameters), like GetFloat and SetFloat.
  bool HasFloat(std::string_view param) const;
  /// fallback if absent.
  float GetFloat(std::string_view param, float fallback = 0) const;
  /// Adds it if absent (allocates then).
  void SetFloat(std::string_view param, float value);
  /// A new copy, parameters included; allocates.
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

 private:
  std::vector<std::pair<std::string, float>> floats_;
};
using MaterialPtr = std::shared_ptr<Material>;

/// Base of everything a world camera paints.
class Renderer : public Component {
 public:
  int sortingOrder = 0;
  int layer = 0;                 // bit (0..31, others never paint) tested against Camera::cullingMask
  Color color = Color::White();  // multiplies the material's colour
  MaterialPtr material;          // optional

  /// color x material colour, channel by channel (color alone without a material).
  Color EffectiveColor() const;
};

class SpriteRenderer : public Renderer {
 public:
  Sprite sprite;                 // empty: a plain rectangle of the colour
  Vector2 size{1, 1};            // world units, before the object's scale
  bool flipX = false, flipY = false;
};

/// Text placed in the world (a box's strength number). Sizes in world units.
class TextRenderer : public Renderer {
 public:
  std::string text;
  float fontSize = 1;            // line height, world units
  Vector2 size{0, 0};            // box the text is aligned in; 0 = aligned about the position
  HAlign hAlign = HAlign::Centre;
  VAlign vAlign = VAlign::Middle;
  float outline = 0;             // world units
  Color outlineColor = Color::Black();
};

/// Triangles in object space. Front faces wind clockwise as seen by the camera; back faces are
/// dropped unless doubleSided. Renderers share one through a MeshPtr to const: build or edit a
/// mesh before handing it over. The painter checks Valid() every frame and skips an invalid one.
struct Mesh {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // one per vertex, or empty (then face normals are used for light)
  std::vector<Color> colors;     // one per vertex, or empty (white)
  std::vector<Vector2> uv;       // one per vertex, or empty
  // One per vertex, or empty: the part (0..1) of the colour shown unlit under the Lit shader,
  // for parts that glow (engines, windows).
  std::vector<float> emission;
  std::vector<uint32_t> triangles;
  bool doubleSided = false;

  /// Smooth normals from the triangles (area-weighted); triangles with an index out of range are
  /// skipped. O(vertices + triangles).
  void RecalculateNormals();
  /// A box centred on the origin, 24 vertices with flat normals and UVs per face. Allocates.
  static std::shared_ptr<Mesh> Box(Vector3 size);
  /// A UV sphere centred on the origin; slices below 3 and stacks below 2 are raised to that.
  /// Allocates.
  static std::shared_ptr<Mesh> Sphere(float radius, int slices = 16, int stacks = 10);
  /// Indices in range and a whole number of triangles, attribute arrays empty or one per
  /// vertex. O(triangles).
  bool Valid() const;
};
using MeshPtr = std::shared_ptr<const Mesh>;

class MeshRenderer : public Renderer {
 public:
  MeshPtr mesh;
};

/// The Lit shader's colour of a surface point: albedo under the key light (from the upper left,
/// towards the viewer) with an ambient floor, a small highlight, a cool rim light towards the
/// silhouette, and the emissive part (0..1) of albedo unlit. normal and toCamera are unit
/// vectors in world space. The screen and PaintMeshPicture both shade with it, so a model and
/// its picture agree.
Color ShadeLit(Color albedo, Vector3 normal, Vector3 toCamera, float emission = 0);

/// A mesh painted on the CPU into an RGBA8 buffer, for pictures generated at start-up (an icon
/// of a model): no host and no GPU. The camera is orthographic and looks along +z with y up, as
/// a world camera does; faces facing away are dropped unless doubleSided, hidden surfaces go by
/// a depth buffer, and edges are smoothed by supersampling.
struct MeshPictureView {
  Quaternion rotation;              // of the mesh as the camera sees it
  Vector2 centre{0, 0};             // picture pixel where the mesh origin lands
  float pixelsPerUnit = 100;
  int supersample = 4;              // samples per pixel along each axis, clamped to 1..8
  Material::Shader shader = Material::Shader::Lit;
};
/// Paints mesh over the w x h pixels at rgba (straight alpha, top row first): the picture is
/// composited over what the buffer holds. A mesh that is not Valid() or a bad size paints
/// nothing and returns false with a log line.
bool PaintMeshPicture(const Mesh& mesh, const MeshPictureView& view, int w, int h, uint8_t* rgba);

/// Pooled sprite bursts. Play() emits a burst of burstCount particles at once and, while
/// playing, emissionRate more per second; a looping effect repeats its burst every duration.
/// Stop() stops emitting; the particles already out live on. IsPlaying() is true from Play()
/// until it has stopped emitting and its last particle has died. Particles move in world space
/// (canvas pixels under a Canvas). The pool is sized at Awake (and again at a Play with nothing
/// alive if maxParticles changed), clamped to 1..4096; emitting never allocates, and particles
/// beyond the pool are not emitted. Time is the game's (scaled) time.
class ParticleEffect : public Component {
 public:
  Sprite sprite;                 // empty: plain squares
  int maxParticles = 64;         // pool size, fixed at Awake
  int burstCount = 16;
  float emissionRate = 0;        // particles per second while playing
  float duration = 1;            // seconds of emission before a non-looping effect stops
  bool loop = false;
  bool playOnEnable = true;
  float lifetime = 0.6f;
  float lifetimeJitter = 0.2f;   // +- fraction of lifetime
  float speedMin = 2, speedMax = 5;
  float spreadDegrees = 360;     // cone around direction
  float directionDegrees = 90;   // 0 = +x, 90 = up (+y in the world, -y on a canvas)
  Vector3 gravity{0, 0, 0};
  float startSize = 0.4f, endSize = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::Clear();
  int sortingOrder = 10;
  int layer = 0;

  /// Emits the burst at once; does nothing while already emitting. Fine before Awake.
  void Play();
  void Stop();
  /// Kills every live particle; emission goes on if playing.
  void Clear();
  bool IsPlaying() const;
  bool isEmitting() const { return emitting_; }
  int AliveCount() const { return alive_; }

  struct Particle {
    Vector3 position, velocity;
    float age = 0, life = 0;
    float rotation = 0, spin = 0;
  };
  /// The pool; its first AliveCount() entries are live, in no fixed order (a dead one is
  /// replaced by the last live one).
  const std::vector<Particle>& particles() const { return pool_; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Emit(int n);
  void Resize();
  std::vector<Particle> pool_;
  int alive_ = 0;
  bool emitting_ = false;
  float elapsed_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace ff
