#include "platform/view.h"

#include <algorithm>
#include <cmath>

#include "engine/world_service.h"
#include "platform/log.h"
#include "platform/time.h"

namespace ff {

namespace {
float SmoothStep(float t) { return t * t * (3 - 2 * t); }
bool Contains(const std::vector<std::string>& list, std::string_view s) {
  for (auto& e : list)
    if (e == s) return true;
  return false;
}
// The view system of the view's own world (made there when missing), whatever world is current.
ViewSystem* SystemOf(const View* v) {
  return WorldService<ViewSystem>::Ensure(v->gameObject()->world(), "ViewSystem");
}
}  // namespace

// ---- views ----

bool View::StartsHidden() const { return startHidden && !touched_; }

void View::Awake() {
  group_ = gameObject()->GetComponent<CanvasGroup>();
  if (!group_) group_ = gameObject()->AddComponent<CanvasGroup>();
  baseScale_ = gameObject()->transform.localScale;
  // Authored hidden: the engine made the object inactive before anything under it woke.
  if (!gameObject()->activeSelf()) SetHidden();
  if (!IsPopup()) {
    if (viewName.empty()) viewName = gameObject()->name;
    SystemOf(this)->RegisterView(this);
    registered_ = true;
  }
}

void View::Start() {
  // Marked outside any batch, after it had woken shown: too late to keep its components from
  // being enabled, so it hides now, as a hide would.
  if (startHidden && !touched_ && state_ == State::Shown) {
    SetHidden();
    gameObject()->SetWakeWhileInactive(true);
    gameObject()->SetActive(false);
  }
}

void View::OnDestroy() {
  if (registered_)
    if (ViewSystem* vs = WorldService<ViewSystem>::Of(gameObject()->world())) vs->UnregisterView(this);
}

float View::alpha() const { return group_ ? group_->alpha : 1.f; }

void View::Apply(float f) {
  if (!group_) return;
  float e = SmoothStep(std::clamp(f, 0.f, 1.f));
  group_->alpha = animation == Animation::None ? (f > 0 ? 1.f : 0.f) : e;
  float s = animation == Animation::FadeScale ? 0.92f + 0.08f * e : 1.f;
  gameObject()->transform.localScale = baseScale_ * s;
  // A popup fading out still stops the pointer (without acting on it), so a quick second tap
  // on its button cannot land on whatever lies under it.
  bool live = state_ == State::Shown || state_ == State::Showing || (state_ == State::Hiding && IsPopup());
  group_->blocksRaycasts = live;
  group_->interactable = state_ == State::Shown;
}

void View::SetHidden() {
  state_ = State::Hidden;
  t_ = 0;
  Apply(0);
  gameObject()->transform.localScale = baseScale_;
}

void View::Show(bool instant) {
  touched_ = true;
  if (state_ == State::Shown || (state_ == State::Showing && !instant)) return;
  if (state_ == State::Hidden) t_ = 0;
  state_ = State::Showing;
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  if (instant || animation == Animation::None || showSeconds <= 0) {
    t_ = 1;
    Finished(true);
    return;
  }
  Apply(t_);
  SystemOf(this)->Animate(this);
}

void View::Hide(bool instant) {
  touched_ = true;
  if (state_ == State::Hidden || (state_ == State::Hiding && !instant)) return;
  if (state_ == State::Shown) t_ = 1;
  state_ = State::Hiding;
  if (instant || animation == Animation::None || hideSeconds <= 0 || !gameObject()->ActiveInHierarchy()) {
    t_ = 0;
    Finished(false);
    return;
  }
  Apply(t_);
  SystemOf(this)->Animate(this);
}

void View::Step(float dt) {
  if (state_ == State::Showing) {
    t_ += dt / showSeconds;
    if (t_ >= 1) {
      t_ = 1;
      Finished(true);
    } else {
      Apply(t_);
    }
  } else if (state_ == State::Hiding) {
    t_ -= dt / hideSeconds;
    if (t_ <= 0) {
      t_ = 0;
      Finished(false);
    } else {
      Apply(t_);
    }
  }
}

void View::Finished(bool shown) {
  Ref<View> self(this);
  state_ = shown ? State::Shown : State::Hidden;
  Apply(shown ? 1.f : 0.f);
  gameObject()->transform.localScale = baseScale_;
  if (!shown) gameObject()->SetActive(false);
  auto& list = shown ? onShown : onHidden;
  for (size_t i = 0; self && i < list.size(); ++i)
    if (list[i]) list[i]();
}

void Popup::Finished(bool shown) {
  Ref<Popup> self(this);
  View::Finished(shown);
  if (self && !shown && destroyOnHide) Destroy(gameObject());
}

// ---- view system ----

ViewSystem* ViewSystem::current() { return WorldService<ViewSystem>::Current(); }

ViewSystem* ViewSystem::Instance() {
  if (ViewSystem* vs = WorldService<ViewSystem>::Ensure("ViewSystem")) return vs;
  // No world: a detached instance would dangle; callers always run inside one.
  Log::Error("ViewSystem used with no world");
  std::abort();
}

void ViewSystem::Awake() { WorldService<ViewSystem>::Claim(this, "ViewSystem"); }

void ViewSystem::OnDestroy() { WorldService<ViewSystem>::Release(this); }

void ViewSystem::RegisterView(View* v) {
  for (auto& r : views_)
    if (r.Get() == v) return;
  views_.emplace_back(v);
}

void ViewSystem::UnregisterView(View* v) {
  views_.erase(std::remove_if(views_.begin(), views_.end(), [v](const Ref<View>& r) { return !r || r.Get() == v; }),
               views_.end());
}

View* ViewSystem::GetView(std::string_view name) const {
  for (auto& r : views_)
    if (View* v = r.Get(); v && v->viewName == name) return v;
  return nullptr;
}

bool ViewSystem::ShowView(std::string_view name, bool instant) {
  View* v = GetView(name);
  if (!v) {
    Log::Info("no view \"" + std::string(name) + "\" to show");
    return false;
  }
  v->Show(instant);
  return true;
}

bool ViewSystem::HideView(std::string_view name, bool instant) {
  View* v = GetView(name);
  if (!v) {
    Log::Info("no view \"" + std::string(name) + "\" to hide");
    return false;
  }
  v->Hide(instant);
  return true;
}

void ViewSystem::Animate(View* v) {
  for (auto& r : animating_)
    if (r.Get() == v) return;
  for (auto& r : animating_)
    if (!r) {
      r = Ref<View>(v);
      return;
    }
  animating_.emplace_back(v);
}

void ViewSystem::RegisterPopup(std::string name, Template popupTemplate) {
  if (!popupTemplate) {
    Log::Error("popup \"" + name + "\" registered without a template; ignored");
    return;
  }
  for (auto& d : popups_)
    if (d.name == name) {
      d.tmpl = std::move(popupTemplate);
      return;
    }
  popups_.push_back({std::move(name), std::move(popupTemplate)});
}

bool ViewSystem::HasPopup(std::string_view name) const {
  for (auto& d : popups_)
    if (d.name == name) return true;
  return false;
}

GameObject* ViewSystem::popupLayer() {
  if (GameObject* l = popupLayer_.Get()) return l;
  Canvas* c = Canvas::Create("PopupLayer", kPopupSortOrder, gameObject());
  popupLayer_ = Ref<GameObject>(c->gameObject());
  return c->gameObject();
}

Popup* ViewSystem::GetPopup(std::string_view name) {
  const PopupDef* def = nullptr;
  for (auto& d : popups_)
    if (d.name == name) def = &d;
  if (!def) {
    Log::Info("no popup \"" + std::string(name) + "\"");
    return nullptr;
  }
  GameObject* layer = popupLayer();
  World* w = World::Current();  // where the clone is built
  if (!w) return nullptr;
  Template t = def->tmpl;  // the recipe may register popups itself
  // One batch with what is added here, so the popup is authored hidden like any view: its
  // components wake with the clone, none is enabled before Show.
  w->BeginBatch();
  Popup* p = nullptr;
  if (GameObject* go = t.CloneUnder(layer)) {
    if (!go->GetComponent<RectTransform>()) go->AddComponent<RectTransform>()->Stretch();
    p = go->GetComponent<Popup>();
    if (!p) p = go->AddComponent<Popup>();
    p->popupName = std::string(name);
    p->startHidden = true;
  }
  w->EndBatch();
  return p;
}

int ViewSystem::ShownPopupCount() const {
  GameObject* layer = popupLayer_.Get();
  if (!layer) return 0;
  int n = 0;
  for (GameObject* ch : layer->children())
    if (auto* p = ch->GetComponent<Popup>(); p && p->IsShown() && !ch->destroyPending()) ++n;
  return n;
}

void ViewSystem::AddEventReaction(std::string event, std::vector<std::string> show, std::vector<std::string> hide) {
  reactions_.push_back({std::move(event), std::move(show), std::move(hide)});
}

int ViewSystem::AddListener(std::string event, std::function<void(std::string_view)> fn) {
  int id = nextListener_++;
  listeners_.push_back({id, std::move(event), std::move(fn)});
  return id;
}

void ViewSystem::RemoveListener(int id) {
  for (auto& l : listeners_)
    if (l.id == id) {
      l.id = 0;  // swept when no broadcast is running
      l.fn = nullptr;
    }
}

void ViewSystem::Broadcast(std::string_view event) {
  Ref<ViewSystem> self(this);
  ++broadcastDepth_;
  // Showing a view wakes its components, which may register more views: walk a copy.
  viewScratch_.assign(views_.begin(), views_.end());
  std::vector<Ref<View>> local;
  std::vector<Ref<View>>* list = &viewScratch_;
  if (broadcastDepth_ > 1) {  // nested: the outer copy is still being walked
    local = views_;
    list = &local;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    View* v = (*list)[i].Get();
    if (!v) continue;
    if (Contains(v->hideOnEvents, event)) v->Hide();
    if (Contains(v->showOnEvents, event)) v->Show();
  }
  if (!self) return;
  for (size_t i = 0; i < reactions_.size(); ++i) {
    if (reactions_[i].event != event) continue;
    for (size_t k = 0; k < reactions_[i].hide.size(); ++k) HideView(reactions_[i].hide[k]);
    for (size_t k = 0; k < reactions_[i].show.size(); ++k) ShowView(reactions_[i].show[k]);
  }
  size_t n = listeners_.size();
  for (size_t i = 0; self && i < n && i < listeners_.size(); ++i) {
    Listener& l = listeners_[i];
    if (l.id == 0 || !l.fn || !(l.event.empty() || l.event == event)) continue;
    auto fn = l.fn;  // the listener may remove itself
    fn(event);
  }
  if (!self) return;
  if (--broadcastDepth_ == 0)
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.id == 0; }),
                     listeners_.end());
}

void ViewSystem::Toast(std::string text, float seconds) {
  if (toastCount_ == kToastQueue) {  // drop the oldest waiting one, keep the one showing
    for (int i = 1; i < kToastQueue - 1; ++i)
      toasts_[(toastHead_ + i) % kToastQueue] = std::move(toasts_[(toastHead_ + i + 1) % kToastQueue]);
    --toastCount_;
  }
  ToastItem& t = toasts_[(toastHead_ + toastCount_) % kToastQueue];
  t.text = std::move(text);
  t.seconds = std::max(0.3f, seconds);
  if (toastCount_ == 0) toastTime_ = 0;
  ++toastCount_;
}

ViewSystem::ToastState ViewSystem::CurrentToast() const {
  ToastState s;
  if (toastCount_ == 0) return s;
  const ToastItem& t = toasts_[toastHead_];
  constexpr float kFadeIn = 0.15f, kFadeOut = 0.3f;
  s.text = t.text;
  s.visible = true;
  s.alpha = std::clamp(std::min(toastTime_ / kFadeIn, (t.seconds - toastTime_) / kFadeOut), 0.f, 1.f);
  return s;
}

void ViewSystem::Update() {
  float dt = Time::unscaledDeltaTime();
  for (size_t i = 0; i < animating_.size(); ++i) {
    View* v = animating_[i].Get();
    if (!v || !v->IsAnimating()) {
      animating_[i].Reset();
      continue;
    }
    v->Step(dt);
    if (i < animating_.size() && animating_[i].Get() == v && !v->IsAnimating()) animating_[i].Reset();
  }
  if (toastCount_ > 0) {
    toastTime_ += dt;
    if (toastTime_ >= toasts_[toastHead_].seconds) {
      toastHead_ = (toastHead_ + 1) % kToastQueue;
      --toastCount_;
      toastTime_ = 0;
    }
  }
}

}  // namespace ff
