/*
 * Turns the ship's settings and a catalogue ship into scene objects: the player's ship with its
 * body, trigger, effects and controller, and a shake player for the camera. Looks that are cloned
 * later are returned as templates, whose recipes capture a mesh or material built beforehand, so
 * the geometry is not computed again for each clone. BuildPlayerShip is where the parts meet: it
 * creates the fixed children, then gives the controller pointers to them, the flame, particle and
 * shield templates, and a function that makes a model template for a given ship. All of that
 * wiring happens inside one world batch, before the controller wakes.
 */
#include "rush/ship/ship_build.h"

#include <algorithm>
#include <memory>

#include "core/art/ship_art.h"
#include "platform/animator.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "rush/ship/character_stats.h"
#include "rush/ship/player_controller.h"

namespace Rush {

namespace {

// Above the lane's boxes (2), barriers (3) and numbers (4).
constexpr int kOrderShip = 5;
constexpr int kOrderShield = 6;
// Above the shield, so the bubble does not draw over its number.
constexpr int kOrderTip = 7;
constexpr int kOrderEffects = 8;

ff::GameObject* Child(ff::GameObject& parent, const char* name, ff::Vector3 local = {}) {
  ff::GameObject* go = parent.world().CreateObject(name, &parent);
  go->transform.localPosition = local;
  return go;
}

// A flame: a stretched glowing drop pointing backwards (model -z) from its exhaust point.
ff::MeshPtr FlameMesh() {
  // A unit sphere squeezed to 0.22 across and 0.7 along z, then moved back by 0.55: it runs from z
  // = 0.15 to z = -1.25, so its front end overlaps the hull slightly and the rest trails behind.
  // The sphere's normals no longer fit the squeezed shape and are dropped; the flame's material is
  // unlit.
  auto mesh = ff::Mesh::Sphere(1.f, 8, 5);
  for (auto& v : mesh->vertices) v = {v.x * 0.22f, v.y * 0.22f, v.z * 0.7f - 0.55f};
  mesh->normals.clear();
  return mesh;
}

}  // namespace

ff::Template ShipModelTemplate(const Script::Merge::Ship_SO& ship, float modelSize) {
  // Levels below 1 are built as level 1, for the mesh and the exhaust points alike.
  const int level = std::max(1, ship.shipLv);
  ff::MeshPtr mesh = Script::Merge::ShipArt::BuildMesh(ship.look, level);
  const Script::Merge::ShipArt::Aura aura = Script::Merge::ShipArt::AuraOf(ship.look, level);
  float longest = 0;
  // The size is measured from the origin, as twice the furthest x or z, so an off-centre mesh
  // still fits. With z from -3 to 2 the longest is 6, and a modelSize of 12 gives a scale of 2.
  // Height (y) does not count, and a mesh without vertices keeps scale 1.
  for (const ff::Vector3& v : mesh->vertices) longest = std::max({longest, 2 * std::fabs(v.x), 2 * std::fabs(v.z)});
  const float scale = longest > 0 ? modelSize / longest : 1.f;
  auto material = std::make_shared<ff::Material>("ship", ff::Color::White(), ff::Material::Shader::Lit);
  return ff::Template("ShipModel", [mesh, aura, scale, material](ff::GameObject& root) {
    // Model space has the nose along +z and the top along +y: a quarter turn about x puts the
    // nose up the lane and the top towards the camera, which looks along +z.
    root.transform.localRotation = ff::Quaternion::AngleAxis(-90, {1, 0, 0});
    root.transform.localScale = {scale, scale, scale};
    auto* mr = root.AddComponent<ff::MeshRenderer>();
    mr->mesh = mesh;
    mr->material = material;
    mr->sortingOrder = kOrderShip;
    ff::GameObject* points = Child(root, "BoostPoint");
    // The exhaust points stay in model units: as descendants of the root they take its turn and
    // scale.
    for (const ff::Vector3& at : aura.exhausts) Child(*points, "Exhaust", at);
  });
}

ff::Template ShieldTemplate(const ShipSettings& s) {
  ff::MeshPtr mesh = ff::Mesh::Sphere(s.shieldRadius, 24, 12);
  auto material = std::make_shared<ff::Material>("shield", s.shieldColour, ff::Material::Shader::Fresnel);
  material->SetFloat("_FresnelPower", s.fresnelPower);
  return ff::Template("Shield", [mesh, material](ff::GameObject& root) {
    auto* mr = root.AddComponent<ff::MeshRenderer>();
    mr->mesh = mesh;
    mr->material = material;
    mr->sortingOrder = kOrderShield;
  });
}

ff::Template BoostFlameTemplate() {
  ff::MeshPtr mesh = FlameMesh();
  auto material = std::make_shared<ff::Material>("flame", ff::Color::Rgb(0xffb347), ff::Material::Shader::Unlit);
  return ff::Template("Flame", [mesh, material](ff::GameObject& root) {
    auto* mr = root.AddComponent<ff::MeshRenderer>();
    mr->mesh = mesh;
    mr->material = material;
    mr->sortingOrder = kOrderShip;
  });
}

ff::Template BoostParticlesTemplate() {
  return ff::Template("Exhaust", [](ff::GameObject& root) {
    auto* fx = root.AddComponent<ff::ParticleEffect>();
    fx->loop = true;
    fx->playOnEnable = true;
    fx->maxParticles = 24;
    fx->burstCount = 0;
    // 40 a second living 0.25 s is about 10 alive at once, well within the 24 allowed.
    fx->emissionRate = 40;
    fx->duration = 1;
    fx->lifetime = 0.25f;
    fx->speedMin = 10;
    fx->speedMax = 18;
    fx->directionDegrees = 270;  // down the lane, behind the ship
    fx->spreadDegrees = 16;
    fx->startSize = 1.6f;
    fx->endSize = 0.3f;
    fx->startColor = ff::Color::Rgb(0xfff0b0);
    fx->endColor = ff::Color::Rgb(0xff6a1f, 0);
    // One step below the hull, so the exhaust is drawn behind it.
    fx->sortingOrder = kOrderShip - 1;
  });
}

PlayerController* BuildPlayerShip(ff::GameObject* parent, const ShipSettings& s) {
  // This return must come before BeginBatch, or the batch would stay open.
  if (!parent) return nullptr;
  ff::World& world = parent->world();
  world.BeginBatch();
  ff::GameObject* go = world.CreateObject("PlayerShip", parent);
  go->transform.SetPosition(s.position);

  auto* body = go->AddComponent<ff::Rigidbody>();
  body->bodyType = ff::BodyType::Dynamic;  // a kinematic body would meet no static trigger
  body->freezeRotation = true;
  auto* trigger = go->AddComponent<ff::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = s.triggerSize;

  ff::GameObject* model = Child(*go, "Model");
  // A slow breath of the model while it flies; "speed" and "stopMove" are there for the moves.
  auto* anim = go->AddComponent<ff::Animator>();
  auto fly = std::make_shared<ff::AnimationClip>();
  fly->name = "Fly";
  fly->length = 1.6f;
  fly->loop = true;
  // The track names the "Model" child, so the two names must match. Scaling the child rather than
  // the root leaves the trigger box and the shield number at their size. The last key equals the
  // first, so the loop has no jump.
  fly->Track(ff::AnimProperty::Scale, {{0, 1.f}, {0.8f, 1.04f}, {1.6f, 1.f}}, "Model");
  anim->AddState(fly);
  anim->AddTriggerTransition("", "Fly", "stopMove");

  auto* stats = go->AddComponent<CharacterStats>();
  auto basic = std::make_shared<Script::Merge::Ship_SO>();
  basic->name = s.basicName;
  basic->shipLv = s.basicShipLv;
  basic->shield = s.basicShield;
  basic->force = s.basicForce;
  basic->defence = s.basicDefence;
  stats->basicShip = basic;

  // The extra -1 in z brings the number towards the camera, which looks along +z.
  auto* tip = Child(*go, "ShieldTip", s.shieldTipOffset + ff::Vector3{0, 0, -1})->AddComponent<ff::TextRenderer>();
  tip->fontSize = s.shieldTipSize;
  tip->size = {s.shieldTipSize * 4, s.shieldTipSize};
  tip->color = ff::Color::Rgb(0xe8fbff);
  tip->outline = s.shieldTipSize * 0.08f;
  tip->outlineColor = ff::Color::Rgb(0x06202a, 0.85f);
  tip->sortingOrder = kOrderTip;

  auto* burst = Child(*go, "ContactBurst")->AddComponent<ff::ParticleEffect>();
  // Silent until something plays it. Each burst is 14 sparks, so three overlapping bursts (42) fit
  // in the 48.
  burst->playOnEnable = false;
  burst->maxParticles = 48;
  burst->burstCount = 14;
  burst->duration = 0.1f;
  burst->lifetime = 0.25f;
  burst->speedMin = 8;
  burst->speedMax = 18;
  burst->directionDegrees = 90;
  burst->spreadDegrees = 150;
  burst->startSize = 1.4f;
  burst->endSize = 0.2f;
  burst->startColor = ff::Color::Rgb(0xfff6c8);
  burst->endColor = ff::Color::Rgb(0xff8a2a, 0);
  burst->sortingOrder = kOrderEffects;

  ff::GameObject* boom = Child(*go, "Explosion", {0, 0, -2});
  auto* over = boom->AddComponent<ff::ParticleEffect>();
  over->playOnEnable = true;
  over->maxParticles = 64;
  over->burstCount = 56;
  over->duration = 0.1f;
  over->lifetime = 0.8f;
  over->speedMin = 8;
  over->speedMax = 40;
  over->startSize = 3.f;
  over->endSize = 0.4f;
  over->startColor = ff::Color::Rgb(0xfff1c1);
  over->endColor = ff::Color::Rgb(0xff4a1a, 0);
  over->sortingOrder = kOrderEffects;
  // Switched off before the batch ends, since playOnEnable would otherwise set the explosion off
  // as the ship is built. Activating the object is then enough to play it.
  boom->SetActive(false);

  auto* ctrl = go->AddComponent<PlayerController>();
  ctrl->overEffect.emplace_back(over);
  ctrl->ps = burst;
  ctrl->boostPs = BoostParticlesTemplate();
  ctrl->boostPrefab = BoostFlameTemplate();
  ctrl->shieldPrefab = ShieldTemplate(s);
  ctrl->shipTranform = model;
  ctrl->shieldTip = tip;
  ctrl->stats = stats;
  ctrl->shipAnimator = anim;
  ctrl->dmgSpeed = s.dmgSpeed;
  // Copied out because modelFor outlives this call, while s is only a reference to the caller's
  // settings.
  const float modelSize = s.modelSize;
  ctrl->modelFor = [modelSize](const Script::Merge::Ship_SO& ship) { return ShipModelTemplate(ship, modelSize); };
  // Everything the controller and stats read on waking must be set above this line.
  world.EndBatch();
  return ctrl;
}

ff::FeedbackPlayer* AddCameraShake(ff::GameObject* camera, const ShipSettings& s) {
  // Without a camera there is no shake player, so callers must accept null. Otherwise the shake is
  // only configured here, not started.
  if (!camera) return nullptr;
  auto* shake = camera->AddComponent<ff::FeedbackPlayer>();
  shake->duration = s.shakeDuration;
  shake->amplitude = s.shakeAmplitude;
  shake->frequency = s.shakeFrequency;
  return shake;
}

}  // namespace Rush
