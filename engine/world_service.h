#pragma once
// The one instance of a component-based engine service (event system, tween runner, view
// system) per world: a component on a persistent object of its world, found through a
// liveness-checked slot in that world's service table. A second instance in the same world
// disables itself; instances in other worlds are none of its business.
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace ff {

template <class T>
class WorldService {
 public:
  // The instance living in world, or null.
  static T* Of(const World& world) {
    const Slot* s = world.FindService<Slot>();
    return s ? s->ref.Get() : nullptr;
  }
  // The instance living in the current world, or null.
  static T* Current() {
    World* w = World::Current();
    return w ? Of(*w) : nullptr;
  }
  // world's instance, made on a new persistent object when there is none.
  static T* Ensure(World& world, const char* objectName) {
    if (T* t = Of(world)) return t;
    GameObject* go = world.CreateObject(objectName);
    world.DontDestroyOnLoad(go);
    T* t = go->AddComponent<T>();
    // Inside a batch Awake comes later: take the slot now so a second Ensure finds this one.
    if (!Of(world)) world.Service<Slot>().ref = Ref<T>(t);
    return t;
  }
  // The current world's instance, made when there is none; null only outside any world.
  static T* Ensure(const char* objectName) {
    World* w = World::Current();
    return w ? Ensure(*w, objectName) : nullptr;
  }
  // From Awake: false for a second instance in the same world, which is disabled.
  static bool Claim(T* self, const char* kind) {
    World& w = self->gameObject()->world();
    T* other = Of(w);
    if (other && other != self) {
      Log::Info(std::string("a second ") + kind + " on \"" + self->gameObject()->name + "\" is disabled");
      self->SetEnabled(false);
      return false;
    }
    w.Service<Slot>().ref = Ref<T>(self);
    return true;
  }
  // From OnDestroy.
  static void Release(T* self) {
    Slot* s = self->gameObject()->world().template FindService<Slot>();
    if (s && s->ref.Get() == self) s->ref.Reset();
  }

 private:
  struct Slot {
    Ref<T> ref;
  };
};

}  // namespace ff
