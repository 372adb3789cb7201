#pragma once
// Templates: recipes that build a fresh object tree, cloned as often as needed.
#include <functional>
#include <string>
#include <utility>

#include "platform/math.h"

namespace ff {

class GameObject;

/// A recipe that builds a fresh object tree; cloned as often as needed. Copying a Template
/// copies the recipe (the callable), never objects.
class Template {
 public:
  using Recipe = std::function<void(GameObject& root)>;
  Template() = default;
  Template(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}
  explicit operator bool() const { return static_cast<bool>(recipe_); }
  const std::string& name() const { return name_; }
  /// Builds the tree in the current world under parent (or at the root), places it at the
  /// world position and rotation given, then wakes its components as one batch. The world
  /// owns the result; nullptr with no current world or no recipe. Fine inside hooks.
  GameObject* Clone(Vector3 position = {}, Quaternion rotation = {}, GameObject* parent = nullptr) const;
  /// Same, keeping the placement the recipe gave the root (local to parent).
  GameObject* CloneUnder(GameObject* parent) const;

 private:
  struct Placement {
    Vector3 position;
    Quaternion rotation;
  };
  // The one build path: the recipe inside a batch, then the placement (if any) before waking.
  GameObject* Build(GameObject* parent, const Placement* at) const;
  std::string name_;
  Recipe recipe_;
};

}  // namespace ff
