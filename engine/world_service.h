#pragma once
// The one instance of an engine service (event system, tween runner, view system) per world:
// found through a liveness-checked slot, created on demand on a surviving object of its own,
// and a second instance disables itself.
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace ff {

template <class T>
class WorldService {
 public:
  // The instance living in the current world, or null.
  static T* Current() {
    T* t = Slot().Get();
    return (t && &t->gameObject()->world() == World::Current()) ? t : nullptr;
  }
  // The current instance, made when there is none; null only outside any world.
  static T* Ensure(const char* objectName) {
    if (T* t = Current()) return t;
    World* w = World::Current();
    if (!w) return nullptr;
    GameObject* go = w->CreateObject(objectName);
    w->DontDestroyOnLoad(go);
    return go->AddComponent<T>();
  }
  // From Awake: false for a second instance, which is disabled.
  static bool Claim(T* self, const char* kind) {
    T* other = Current();
    if (other && other != self) {
      Log::Info(std::string("a second ") + kind + " on \"" + self->gameObject()->name + "\" is disabled");
      self->SetEnabled(false);
      return false;
    }
    Slot() = Ref<T>(self);
    return true;
  }
  // From OnDestroy.
  static void Release(T* self) {
    if (Slot().Get() == self) Slot().Reset();
  }

 private:
  static Ref<T>& Slot() {
    static Ref<T> slot;
    return slot;
  }
};

}  // namespace ff
