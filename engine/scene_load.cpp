// Scene loading and finding objects by name, path or tag.
#include "platform/world.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log.h"

namespace ff {

namespace {
// Searches depth first, testing an object before its children and its whole subtree before its
// next sibling. An inactive object is skipped together with everything beneath it.
GameObject* FindDescendant(const std::vector<GameObject*>& list, std::string_view name) {
  for (auto* g : list) {
    if (!g->ActiveInHierarchy()) continue;
    if (g->name == name) return g;
    if (auto* r = FindDescendant(g->children(), name)) return r;
  }
  return nullptr;
}
}  // namespace

// Each part of the path may match at any depth below the previous match, not just a direct child.
// The search keeps the first match and does not go back: for "A/B", if the first A has no B below
// it, the result is null even when another A has one. An empty path gives null.
GameObject* World::FindObject(std::string_view path) const {
  const std::vector<GameObject*>* scope = &roots_;
  GameObject* found = nullptr;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    found = FindDescendant(*scope, part);
    if (!found) return nullptr;
    scope = &found->children();
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return found;
}

// Roots and children are pushed in reverse so that they pop in list order, which gives the same
// parent-first order as FindDescendant.
GameObject* World::FindWithTag(std::string_view tag) const {
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->ActiveInHierarchy() && g->tag == tag) return g;
    for (auto it = g->children().rbegin(); it != g->children().rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::RegisterScene(std::string name, std::function<void(World&)> build, int loadFrames) {
  // A name that is already registered has its entry replaced in place, so names stay unique.
  for (auto& s : scenes_)
    if (s.name == name) {
      s.build = std::move(build);
      s.loadFrames = loadFrames;
      return;
    }
  scenes_.push_back({std::move(name), std::move(build), loadFrames < 1 ? 1 : loadFrames});
}

void World::ActivateScene(const SceneDef& def) {
  // Walks backwards because destroying a root shortens the list, and tests the index again in case
  // more than one root has gone.
  for (size_t i = roots_.size(); i-- > 0;) {
    if (i >= roots_.size()) continue;
    GameObject* r = roots_[i];
    if (!r->persistent_) DestroyNow(r);
  }
  activeScene_ = def.name;
  // The batch holds back waking until the whole scene is built, so no Awake sees a half-built
  // tree.
  BeginBatch();
  def.build(*this);
  EndBatch();
}

void World::LoadScene(std::string_view name) {
  for (auto& s : scenes_)
    if (s.name == name) {
      if (inFrame_) {
        auto load = std::make_shared<SceneLoad>();
        load->sceneName = s.name;
        // The counter starts full, so no frames are spent waiting, whereas LoadSceneAsync starts
        // at 0.
        loads_.push_back({load, s.loadFrames});  // activates at the next integration point
      } else {
        ActivateScene(s);
      }
      return;
    }
  Log::Error(std::string("no scene named \"") + std::string(name) + "\"");
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(std::string_view name) {
  auto load = std::make_shared<SceneLoad>();
  load->sceneName = std::string(name);
  bool known = false;
  for (auto& s : scenes_)
    if (s.name == name) known = true;
  if (!known) {
    Log::Error(std::string("no scene named \"") + std::string(name) + "\"");
    // The handle is not null but was never queued, so StepSceneLoads will not advance it.
    return load;
  }
  loads_.push_back({load, 0});
  return load;
}

void World::StepSceneLoads() {
  if (loads_.empty()) return;
  for (size_t i = 0; i < loads_.size(); ++i) {
    // The copied pointer survives a scene build that queues another load and reallocates loads_.
    // The frames reference does not, so it must not be used after ActivateScene.
    auto load = loads_[i].first;
    int& frames = loads_[i].second;
    const SceneDef* def = nullptr;
    for (auto& s : scenes_)
      if (s.name == load->sceneName) def = &s;
    if (!def || load->isDone) continue;
    if (frames < def->loadFrames) {
      ++frames;
      // With loadFrames at 3, progress goes 0.3, 0.6, 0.9, and the third step can also activate
      // the scene.
      load->progress = 0.9f * static_cast<float>(frames) / static_cast<float>(def->loadFrames);
    }
    if (frames >= def->loadFrames) {
      load->progress = 0.9f;
      if (load->allowSceneActivation) {
        // The build may register scenes and move the elements of scenes_, so it runs from a copy.
        SceneDef copy = *def;
        ActivateScene(copy);
        load->progress = 1.f;
        load->isDone = true;
      }
    }
  }
  loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](auto& l) { return l.first->isDone; }),
               loads_.end());
}

}  // namespace ff
