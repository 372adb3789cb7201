#pragma once
// Single-instance base of the managers. The class-level slot is empty until an instance
// registers; nothing is created on demand. A second instance destroys its own scene object at
// the end of the frame and the slot keeps the first; a slot whose instance was destroyed reads
// as empty (the slot is a liveness-checked reference).
#include "platform/scene.h"

template <class T>
class Singleton : public ff::Component {
 public:
  static T* Instance() { return instance.Get(); }
  static bool HasInstance() { return instance.Get() != nullptr; }
  // Tests start from a clean slot.
  static void ClearSlot() { instance.Reset(); }

  void Awake() override { RegisterSingleton(); }

 protected:
  // The creation step; subclasses call it first. False for a duplicate, whose object is
  // already scheduled for destruction: the caller should skip the rest of its set-up.
  bool RegisterSingleton() {
    T* self = static_cast<T*>(this);
    T* live = instance.Get();
    if (live && live != self) {
      isDuplicate = true;
      ff::Destroy(gameObject());
      return false;
    }
    instance = ff::Ref<T>(self);
    return true;
  }
  // Takes the slot whatever it holds (the merge controller does this).
  void TakeSlot() { instance = ff::Ref<T>(static_cast<T*>(this)); }

  bool isDuplicate = false;

 private:
  inline static ff::Ref<T> instance;
};
