#pragma once
// A world of its own for each props test, with physics, physics steps of 1/64 s and frames of
// the same length, so every frame has exactly one step and step times are exact in binary.
// Ships are built as the lane builds them (props/props_build.h), from settings made here.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "props/enemy_props.h"
#include "props/prop_pool.h"
#include "props/props_build.h"
#include "props/props_content.h"

namespace fftest {

constexpr float kStep = 1.f / 64.f;

// Round values: shots that live long enough to be counted, a flash that lives a few steps.
inline Props::PropsContent MakePropsContent() {
  Props::PropsContent c;
  for (Props::ShotSettings* s : {&c.bullet, &c.bulletBig, &c.rocket, &c.torpedo, &c.torpedoBig}) {
    s->speed = 32;
    s->lifetime = 1;
    s->length = 2;
    s->width = 0.5f;
    s->colour = ff::Color::Rgb(0xff5040);
  }
  c.flash.lifetime = 0.0625f;
  c.flash.size = 2;
  c.flash.colour = ff::Color::White();
  return c;
}

class PropsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::Log::SetStderr(false);
    Fresh();
  }
  // A new world in place of the last one (for one case of a table).
  void Fresh() {
    world_.reset();
    world_ = std::make_unique<ff::World>();
    world_->time().fixedDeltaTime = kStep;
    world_->time().maximumDeltaTime = 1000.f;
    ff::Physics::Enable(*world_);
    props_ = world_->CreateObject("Props");
    shots_ = world_->CreateObject("Shots", props_);
  }
  void TearDown() override {
    world_.reset();
    ff::Log::SetStderr(true);
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world_->Frame(kStep);
  }
  double Now() const { return world_->time().time; }

  // One prop as the lane builds it, its first frame run.
  ff::GameObject* Build(const Props::PropSettings& p) {
    ff::GameObject* root = Props::BuildProp(props_, shots_, content_, p, kStep);
    return root;
  }

  // The pool named "<kind>@x,y <what>" under the shots holder.
  Props::PropPool* PoolOf(const char* what) const {
    for (ff::GameObject* c : shots_->children()) {
      const std::string& n = c->name;
      if (n.size() > std::string(what).size() && n.compare(n.size() - std::string(what).size(), std::string::npos, what) == 0 &&
          n[n.size() - std::string(what).size() - 1] == ' ')
        return c->GetComponent<Props::PropPool>();
    }
    return nullptr;
  }

  // The copies of a pool that are out now.
  static std::vector<ff::GameObject*> Out(const Props::PropPool* pool) {
    std::vector<ff::GameObject*> out;
    if (!pool) return out;
    for (ff::GameObject* c : pool->gameObject()->children())
      if (c->activeSelf()) out.push_back(c);
    return out;
  }

  Props::PropsContent content_ = MakePropsContent();
  std::unique_ptr<ff::World> world_;
  ff::GameObject* props_ = nullptr;
  ff::GameObject* shots_ = nullptr;
};

// The step times at which a pool handed copies out, each with how many it handed then.
struct Volleys {
  explicit Volleys(const Props::PropPool* p) : pool(p) {}
  const Props::PropPool* pool = nullptr;
  long seen = 0;
  std::vector<double> times;
  std::vector<long> counts;
  void Watch(double now) {
    if (!pool) return;
    const long n = pool->Handed();
    if (n != seen) {
      times.push_back(now);
      counts.push_back(n - seen);
      seen = n;
    }
  }
};

}  // namespace fftest
