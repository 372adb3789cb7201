#pragma once
// Identity and liveness of engine objects (scene objects and components).
//
// Every engine object holds a slot and a generation in one registry; a destroyed object's
// generation is retired at once, so a Ref to it reads as empty even before its memory is freed.
// The registry is not locked: objects and Refs are used on the main thread only.
#include <cstddef>
#include <cstdint>

namespace ff {

/// Identity of a live engine object: slot and generation in the object registry.
struct ObjectId {
  uint32_t slot = 0;
  uint32_t gen = 0;  ///< 0 never names a live object
  bool operator==(const ObjectId&) const = default;
};

/// Base of scene objects and components. Not copyable: the world owns and frees every one.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  /// Same for the object's whole life; never reused while it lives.
  ObjectId Id() const { return id_; }
  /// True until the object has been destroyed (OnDestroy has run). Main thread only; O(1).
  static bool IsAlive(ObjectId id);

 private:
  friend class World;
  ObjectId id_;
};

/// A liveness-checked reference: reads as "no object" once its target is destroyed.
/// Owns nothing; cheap to copy; each read is one registry look-up. Main thread only.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), id_(p ? p->Id() : ObjectId{}) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}
  /// The target, or nullptr once it has been destroyed.
  T* Get() const { return (ptr_ && Object::IsAlive(id_)) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { ptr_ = nullptr; id_ = {}; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_;
};

}  // namespace ff
