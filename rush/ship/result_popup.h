#pragma once
// What the two result popups share: the rules of their ways out (Exits), paying and saving the
// run's money, asking for the doubling video, ending the run, and closing. Internal to rush/ship.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "ads/ad_manager.h"
#include "ads/rv_button.h"
#include "ads/tracking_proxy.h"
#include "core/game_manager.h"
#include "core/save_manager.h"
#include "core/ui/feedback.h"
#include "core/ui/gain_flight.h"
#include "platform/ui.h"
#include "rush/course/rush_manager.h"

namespace Rush::result {

// The money of the run goes onto the balance and is saved before anything else happens, so a
// game killed during the fade keeps it.
// record: the key of the popup's unclaimed-reward record, cleared in the same write as the money.
inline void PayAndSave(int64_t amount, const char* record = nullptr) {
  Script::GameManager::Money += amount;
  // Flies to the merge counter from the screen's centre once the merge screen is back.
  Script::UI::FlyGain(Script::UI::Purse::money, amount, nullptr);
  if (record) {
    Script::SaveManager::SaveWithNext(std::string("0"), record);
    Script::SaveManager::Save(std::to_string(Script::GameManager::Money), Script::keys::Money.name);
  }
  if (auto* gm = Script::GameManager::Instance()) gm->SaveResources();
}

// Off until given back: a video button stops following the videos meanwhile.
inline void Disable(std::initializer_list<const ff::Ref<ff::Button>*> buttons) {
  for (const auto* b : buttons) Monetize::RvButton::Hold(b->Get());
}

// The rush manager's game over (the best run, the saves, the fade back to merge, the run's
// objects destroyed), then the popup goes.
inline void EndRun(ff::Component* popup) {
  if (auto* rush = RushManager::Instance()) rush->GameOver();
  Script::UI::ClosePopupOf(popup);
}

// Asks for a rewarded video. onReward runs once the viewer has earned it; onNotReady when none
// is ready, at once; onClosed when a video went without its reward: the popup stays open with
// its plain reward, and the video may be asked for again. With no video service at all nothing
// is asked and nothing runs: false.
inline bool AskForVideo(std::function<void()> onReward, std::function<void()> onNotReady,
                        std::function<void()> onClosed = {}) {
  if (!Monetize::AdManager::HasRvService()) return false;
  Monetize::AdManager::ShowRv(std::move(onReward), std::move(onNotReady), std::move(onClosed));
  auto* gm = Script::GameManager::Instance();
  Tracking::TrackingProxy::Track("Show Ad Rv", "number:" + std::to_string(gm ? gm->RushPlayTime() : 0));
  return true;
}

// The ways out of a result popup, which both popups share:
//  - the first way out taken is the only one: later presses, a double tap, a video's reward
//    arriving after a plain claim, all do nothing (Closed);
//  - a video is asked for at most once at a time (VideoPending): its reward pays twice the
//    reward, none ready pays the plain reward at once, one closed early leaves the plain reward
//    to claim and the video button working again; with no video service the press does nothing;
//  - paying saves the balance, then the popup's ending runs (its buttons off, the run ended).
// The popup holds one, binds it in Awake and says what ending means for it.
class Exits {
 public:
  Exits() = default;
  // The video's answers hold this object's address: it stays inside its popup.
  Exits(const Exits&) = delete;
  Exits& operator=(const Exits&) = delete;

  // owner: the popup, whose liveness guards a video's late answer; reward: the popup's reward
  // field, read when the payment is made; end: the popup's ending.
  void Bind(ff::Component* owner, const int64_t* reward, std::function<void()> end) {
    owner_ = ff::Ref<ff::Component>(owner);
    reward_ = reward;
    end_ = std::move(end);
  }
  // The key of a record of the reward kept until a way out is taken (none: nothing recorded).
  void Records(const char* key) { record_ = key; }

  // The plain reward, then the ending.
  void Claim() { Pay(Reward()); }
  // The doubling video; rvButton goes off while it is asked for.
  void AskVideo(const ff::Ref<ff::Button>& rvButton) {
    if (closed_ || rvPending_ || !Monetize::AdManager::HasRvService()) return;
    rvPending_ = true;
    rvButton_ = rvButton;
    Disable({&rvButton});
    const ff::Ref<ff::Component> owner = owner_;
    AskForVideo(
        [owner, this] {
          if (owner) VideoRewarded();
        },
        [owner, this] {
          if (owner) VideoFailed();
        },
        [owner, this] {
          if (owner) VideoClosed();
        });
  }
  // No video ready: the plain reward, exactly (nothing was doubled, so nothing is undone).
  void VideoFailed() {
    rvPending_ = false;
    Pay(Reward());
  }
  // The ending, paying nothing.
  void Leave() {
    if (closed_) return;
    closed_ = true;
    if (record_) Script::SaveManager::Save(std::string("0"), record_);
    End();
  }

  bool Closed() const { return closed_; }
  bool VideoPending() const { return rvPending_; }

 private:
  int64_t Reward() const { return reward_ ? *reward_ : 0; }
  // Closed before its reward: nothing paid, and the button takes the next try.
  void VideoClosed() {
    rvPending_ = false;
    if (closed_) return;
    Monetize::RvButton::Release(rvButton_.Get());
  }
  void VideoRewarded() {
    rvPending_ = false;
    Pay(Reward() * 2);
  }
  void Pay(int64_t amount) {
    if (closed_) return;
    closed_ = true;
    Script::UI::PlaySound("Claim");
    PayAndSave(amount, record_);
    End();
  }
  void End() {
    if (end_) end_();
  }

  ff::Ref<ff::Component> owner_;
  const int64_t* reward_ = nullptr;
  std::function<void()> end_;
  const char* record_ = nullptr;
  bool closed_ = false;     // a way out was taken
  bool rvPending_ = false;  // a video was asked for and has not answered
  ff::Ref<ff::Button> rvButton_;  // the button of the video asked for
};

template <class T, class Fn>
void OnClick(const ff::Ref<ff::Button>& b, T* owner, Fn fn) {
  ff::Button* button = b.Get();
  if (!button) return;
  const ff::Ref<T> self(owner);
  button->AddListener([self, fn] {
    if (T* p = self.Get()) (p->*fn)();
  });
}

}  // namespace Rush::result
