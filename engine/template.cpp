// Templates, and how built trees wake: batches, activation and enabling.
#include "platform/template.h"

#include <algorithm>
#include <vector>

#include "platform/world.h"

namespace ff {

GameObject* Template::Build(GameObject* parent, const Placement* at) const {
  World* w = parent ? &parent->world() : World::Current();  // a tree never spans two worlds
  if (!w || !recipe_) return nullptr;
  w->BeginBatch();
  GameObject* root = w->CreateObject(name_, parent);
  recipe_(*root);
  if (at) {  // placed before anything wakes, so Awake sees the final placement
    root->transform.SetPosition(at->position);
    root->transform.SetRotation(at->rotation);
  }
  w->EndBatch();
  return root;
}

GameObject* Template::Clone(Vector3 position, Quaternion rotation, GameObject* parent) const {
  const Placement at{position, rotation};
  return Build(parent, &at);
}

GameObject* Template::CloneUnder(GameObject* parent) const { return Build(parent, nullptr); }

GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, GameObject* parent) {
  return t.Clone(position, rotation, parent);
}

// ---------------------------------------------------------------------------------------------
// Waking: batches, activation, enabling

// A component may wake (Awake) when every inactive object from its own up to the root wakes
// while inactive (an authored-hidden view); it is enabled only when active in the hierarchy.
bool World::MayWake(const GameObject* go) {
  for (const GameObject* g = go; g; g = g->parent_)
    if (g->destroyed_ || (!g->active_ && !g->wakeWhileInactive_)) return false;
  return true;
}

void World::AskStartsHidden(Component* c) {
  if (c->askedHidden_ || c->awoken_ || c->destroyed_) return;
  c->askedHidden_ = true;
  if (!c->StartsHidden()) return;
  GameObject* go = c->owner_;
  go->wakeWhileInactive_ = true;
  go->SetActive(false);
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<Component*> batch;
  batch.swap(batchWake_);
  std::stable_sort(batch.begin(), batch.end(), RunsBefore);
  // Authoring first: whatever starts hidden hides its object before anything of the batch
  // wakes, whatever the execution orders below it.
  for (Component* c : batch)
    if (c->owner_ && !c->owner_->destroyed_) AskStartsHidden(c);
  for (Component* c : batch) {
    if (c->destroyed_ || !c->owner_ || c->owner_->destroyed_) continue;
    if (MayWake(c->owner_)) Wake(c);
  }
}

void World::OnAttached(Component* c) {
  c->seq_ = nextSeq_++;
  pending_.push_back(c);
  if (batchDepth_ > 0) {
    batchWake_.push_back(c);
    return;
  }
  if (!MayWake(c->owner_)) return;  // asked and woken when its object may wake
  AskStartsHidden(c);                // a yes leaves it free to wake, hidden
  Wake(c);
}

// Awake once; OnEnable too when enabled and active in the hierarchy (not while hidden).
void World::Wake(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (!c->destroyed_ && c->enabled_ && !c->enabledCalled_ && c->owner_->ActiveInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

void World::OnEnabledChanged(Component* c) {
  if (c->destroyed_ || !c->owner_->ActiveInHierarchy()) return;
  if (c->enabled_) {
    if (batchDepth_ > 0 && !c->awoken_) {
      batchWake_.push_back(c);  // the batch wakes it with the rest of its tree
      return;
    }
    Wake(c);
  } else if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void World::OnActivationChanged(GameObject* go, bool active) {
  if (active)
    EnableTree(go);
  else
    DisableTree(go);
}

void World::EnableTree(GameObject* go) {
  if (go->active_) WakeTree(go);
}

// go may wake (MayWake holds for it): its components and those below it wake, enabled where
// active, awake only under an object that wakes while inactive; plain inactive subtrees wait.
void World::WakeTree(GameObject* go) {
  if (go->destroyed_) return;
  if (batchDepth_ > 0) {
    if (!go->active_ && !go->wakeWhileInactive_) return;
    // Woken or re-enabled when the batch ends, with the components built in it.
    for (auto& c : go->components_)
      if (!c->awoken_ || (c->enabled_ && !c->enabledCalled_)) batchWake_.push_back(c.get());
  } else {
    // Asked before any of them wakes; a yes hides go (its subtree then only wakes).
    for (size_t i = 0; i < go->components_.size(); ++i) AskStartsHidden(go->components_[i].get());
    if (!go->active_ && !go->wakeWhileInactive_) return;
    for (size_t i = 0; i < go->components_.size(); ++i) Wake(go->components_[i].get());
  }
  for (size_t i = 0; i < go->children_.size(); ++i) WakeTree(go->children_[i]);
}

void World::DisableTree(GameObject* go) {
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    StopRoutines(c);
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < go->children_.size(); ++i)
    if (go->children_[i]->active_) DisableTree(go->children_[i]);
}

}  // namespace ff
