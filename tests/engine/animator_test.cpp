/*
 * Drives an animator and a particle effect through short stretches of simulated time and checks
 * the state between them. A test builds a World, attaches the component to an object, sets it up
 * in code, then alternates calls on it with Step. What happens in a step, such as a clip event or
 * a transition, is seen only once Step returns, so the order of calls and steps is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/animator.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "tests/engine/ui_test_support.h"

using namespace ff;
using fftest::Step;

namespace {

TEST(AnimatorTest, ClipEndEventRunsOnceAndTheClipReplaysOnEachActivation) {
  World world;
  GameObject* label = world.CreateObject("MoneyLabel");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "rise";
  clip->length = 0.5f;
  clip->Track(AnimProperty::PositionY, {{0, 0}, {0.5f, -120}}).Event(0.5f, "AnimEnd");
  auto* anim = label->AddComponent<Animator>();
  anim->AddState(clip);
  int ends = 0, clipEnds = 0;
  // The pooled label's end handler puts it away, as the game's AnimEnd does.
  anim->BindOperation("AnimEnd", [&] {
    ++ends;
    label->SetActive(false);
  });
  anim->onClipEnd.push_back([&](std::string_view state) {
    EXPECT_EQ(state, "rise");
    ++clipEnds;
  });
  anim->SetEnabled(false);  // restart cleanly from the first frame
  anim->SetEnabled(true);

  // The half-second clip is still rising after 15 steps and is over within the next 30.
  Step(world, 15);
  EXPECT_EQ(ends, 0);
  EXPECT_LT(label->transform.localPosition.y, 0);
  Step(world, 30);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(clipEnds, 1);
  EXPECT_FALSE(label->activeSelf());
  // The last key was applied although the end handler had switched the label off.
  EXPECT_FLOAT_EQ(label->transform.localPosition.y, -120);

  label->SetActive(true);  // taken from the pool again
  // Activation alone puts the first key back, before any step, so a reused label does not appear
  // at its old height.
  EXPECT_FLOAT_EQ(label->transform.localPosition.y, 0);
  Step(world, 40);
  EXPECT_EQ(ends, 2);
}

TEST(AnimatorTest, FloatAndTriggerDriveTransitions) {
  World world;
  GameObject* ship = world.CreateObject("Ship");
  auto* anim = ship->AddComponent<Animator>();
  for (const char* n : {"idle", "move", "stop"}) {
    auto c = std::make_shared<AnimationClip>();
    c->name = n;
    // Only "stop" runs out by itself, which its exit transition relies on.
    c->loop = std::string_view(n) != "stop";
    c->length = 0.2f;
    anim->AddState(c);
  }
  // The limit is 0.1: a speed of 0.05 stays in idle, 2.5 moves on.
  anim->AddFloatTransition("idle", "move", "speed", true, 0.1f);
  // No source state is named, and the test fires this one from "move".
  anim->AddTriggerTransition("", "stop", "stopMove");
  anim->AddExitTransition("stop", "idle");
  anim->OnEnable();
  EXPECT_EQ(anim->CurrentState(), "idle");

  anim->SetFloat("speed", 0.05f);
  Step(world);
  EXPECT_EQ(anim->CurrentState(), "idle");
  anim->SetFloat("speed", 2.5f);
  Step(world);
  EXPECT_EQ(anim->CurrentState(), "move");
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 2.5f);

  anim->SetFloat("speed", 0);
  anim->SetTrigger("stopMove");
  Step(world);
  EXPECT_EQ(anim->CurrentState(), "stop");
  Step(world, 20);  // the stop clip ends and hands back to idle
  EXPECT_EQ(anim->CurrentState(), "idle");
}

TEST(ParticleTest, PlayStopAndIsPlayingFollowThePooledParticles) {
  World world;
  ParticleEffect* ps = nullptr;
  Template crash("Crash", [&](GameObject& root) {
    ps = root.AddComponent<ParticleEffect>();
    ps->playOnEnable = false;
    ps->maxParticles = 8;
    ps->burstCount = 16;  // more than the pool: the pool caps it
    ps->lifetime = 0.3f;
    ps->lifetimeJitter = 0;
    ps->emissionRate = 100;
    ps->loop = true;
  });
  crash.Clone();
  Step(world);
  EXPECT_FALSE(ps->IsPlaying());

  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_EQ(ps->AliveCount(), 8);
  Step(world, 10);
  EXPECT_LE(ps->AliveCount(), 8);
  ps->Stop();
  EXPECT_TRUE(ps->IsPlaying());  // particles already out live on
  EXPECT_FALSE(ps->isEmitting());
  // With no jitter each particle lives 0.3 s, and after Stop none replaces those that die.
  Step(world, 25);
  EXPECT_EQ(ps->AliveCount(), 0);
  EXPECT_FALSE(ps->IsPlaying());
  // Dead particles keep their slots, so the pool stays at its full size.
  EXPECT_EQ(ps->particles().size(), 8u);
}

}  // namespace
