#pragma once
// The content in force: one slot per content type, filled once the game has read its files and
// taken by the components when they wake. A component handed its content before it wakes (a test,
// a scene recipe) keeps that one.
#include <memory>
#include <vector>

namespace Script {

// Empties every slot: the content of a program that has read no file yet.
void ResetInstalledContent();

namespace content_slot_detail {
using Reset = void (*)();
std::vector<Reset>& Resets();
}  // namespace content_slot_detail

template <class T>
class ContentSlot {
 public:
  static void Install(std::shared_ptr<const T> content) {
    static const bool listed = (content_slot_detail::Resets().push_back(&Clear), true);
    (void)listed;
    Content() = std::move(content);
  }
  // Null until installed.
  static const T* Get() { return Content().get(); }
  static std::shared_ptr<const T> Ref() { return Content(); }

 private:
  static void Clear() { Content().reset(); }
  static std::shared_ptr<const T>& Content() {
    static std::shared_ptr<const T> content;
    return content;
  }
};

// Whether a component's content of type T has been applied; when it wakes it takes the installed
// one unless so.
template <class T>
class ContentIntake {
 public:
  void MarkApplied() { applied_ = true; }
  bool Applied() const { return applied_; }

  // At Awake: (component->*apply)(installed), unless applied already or nothing is installed.
  template <class C>
  void TakeInstalled(C* component, void (C::*apply)(const T&)) const {
    if (const T* content = Pending()) (component->*apply)(*content);
  }
  // The same with one part of the installed content (a file's section the component holds).
  template <class C, class Part>
  void TakeInstalled(C* component, void (C::*apply)(const Part&), Part T::*part) const {
    if (const T* content = Pending()) (component->*apply)(content->*part);
  }

 private:
  const T* Pending() const { return applied_ ? nullptr : ContentSlot<T>::Get(); }
  bool applied_ = false;
};

}  // namespace Script
