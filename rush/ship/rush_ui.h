#pragma once
// The rush mode's screen layer, one object in the game scene (not made per run), registered
// with the view manager as the rush view's HUD at its creation. It does four jobs:
//  - touch control: the finger's (or mouse's) movement since the last step becomes a move
//    vector for the ship, times 1.4; on a desktop the arrow keys and A/D send moves through
//    the same vector;
//  - the background scroll: the run's tiles (handed over by RushBg) move down and each one
//    that passes the lower marker goes back to the top, 200 units above the highest;
//  - the counters: rows passed and the best run in the endless rush, with floating numbers
//    and a new-record burst; the progress bar and its marker in a stage;
//  - a pool of the floating numbers (TextEffect), five made at creation.
//
// Its view is authored hidden: OnEnable and OnDisable run only at each show and hide of the
// rush view. The show starts "Rush BGM" (looping) and marks the rush as the mode played; the
// hide stops the sounds, takes back the numbers still flying and trims the pool to five.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/mode_hud.h"
#include "core/order.h"
#include "core/ui/ring_queue.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/view.h"

// In Rush, not under Script: code that uses both Script and Script::Merge would otherwise see two
// UI namespaces.
namespace Rush {

class PlayerController;

class RushUI : public ff::Component, public Script::ModeHud {
 public:
  // Fixed numbers of the control and the counters.
  static constexpr float kTouchGain = 1.4f;
  static constexpr float kMinTouchSeconds = 0.03f;  // a touch sends moves only once it is older
  static constexpr float kTileStep = 200;           // a recycled tile goes this far above the top one
  static constexpr int32_t kEffectCount = 5;
  static constexpr float kEffectFontSize = 100;
  static constexpr float kTipTravel = 800;          // marker travel for a full bar, layer units

  using MoveReceiver = std::function<void(ff::Vector3)>;

  // Fields in declared order (set by the authoring unless said otherwise).
  std::vector<ff::Ref<ff::GameObject>> backGround;  // the run's tiles, handed over by RushBg
  ff::Ref<ff::GameObject> topPos;                    // where a recycled tile is put
  ff::Ref<ff::GameObject> outPos;                    // below its y a tile counts as gone
  bool bgCanMove = false;                            // tiles scroll and recycle while true
  float bgSpeed = 15;                                // content: tile scroll, units per second
  ff::Ref<ff::GameObject> topBg;                     // the tile highest now
  ff::Ref<ff::GameObject> player;                    // the registered ship, or none
  ff::Ref<ff::Camera> rushCam;                       // the lane's camera; the main camera when unset
  ff::Ref<ff::GameObject> topUIRush;                 // endless top bar (counters)
  ff::Ref<ff::GameObject> topUIStage;                // stage top bar (progress bar and marker)
  ff::Ref<ff::UIText> oldPass;                       // best run, rows
  ff::Ref<ff::UIText> newPass;                       // rows passed in this run
  ff::Ref<ff::GameObject> newPassEffect;             // new-record burst; its children are particle effects
  ff::Template textEffect;                           // a floating number (TextEffect, a text, a clip ending in AnimEnd)
  Script::UI::RingQueue<ff::Ref<ff::GameObject>> textEffectPool;  // the idle floating numbers
  int32_t effectCount = kEffectCount;                // the pool's standing size
  ff::Vector3 tipOriPos{};                           // the marker's local position at creation
  ff::Ref<ff::GameObject> tipObj;                    // the progress marker
  ff::Ref<ff::UIImage> progressBar;                  // the stage's progress, as its fill (0..1)
  // Beyond the rules' fields: what a player of a runner expects to see.
  float keySpeed = 90;                               // content: the ship's speed under the keys, units per second
  ff::Ref<ff::UIText> stageText;                     // "Stage " and the stage played
  ff::Ref<ff::GameObject> dragHint;                  // shown at each run's start until the first move
  ff::Ref<ff::Button> pauseBtn;                      // on the top bar: Pause

  int ExecutionOrder() const override { return Script::order::Hud; }
  // Registration with the view manager (the rush view), the touch detector, the pool.
  void Awake() override;
  // Each show of the rush view: "Rush BGM", the rush mode played, the marker and bar reset, the
  // top bar of the kind of run.
  void OnEnable() override;
  // Each hide: sounds stopped, flying numbers taken back, the pool trimmed to effectCount.
  void OnDisable() override;
  // Background scroll, then the touch and key control.
  void Update() override;
  // Tile recycling.
  void LateUpdate() override;

  // The rush HUD the view manager holds (null without one): the run's ship and the rush
  // manager come and go with each run and find it there.
  static RushUI* Current();

  // The ship on its first frame: control and the scroll on from here. The finger already down
  // at this moment counts from where it is now.
  void RegisterPlayer(ff::GameObject* ship);
  // The run's ship on its first frame: RegisterPlayer, and its MoveToPoint takes the move
  // vectors in place of an earlier ship's. Virtual, as are RemoveShipReceiver, UnRegisterPlayer
  // and UpdateText: a test's HUD records what the run tells it.
  virtual void RegisterShip(PlayerController& ship);
  // The ship is disabled: its MoveToPoint leaves the move event.
  virtual void RemoveShipReceiver();
  // The end of a run: no ship, control and scroll off.
  virtual void UnRegisterPlayer();
  bool CanCtrl() const { return canCtrl && player.Get() != nullptr; }

  // The move event: receivers get every move vector (world units); the ship subscribes its
  // MoveToPoint on its first frame and unsubscribes when disabled. Returns an id > 0.
  int AddMouseAction(MoveReceiver receiver);
  // An unknown id does nothing; safe inside a move.
  void RemoveMouseAction(int id);
  bool HasMouseAction() const;

  // The rush background's hand-over: its tiles (top tile first) and two markers.
  void SetBg(const std::vector<ff::Ref<ff::GameObject>>& tiles);
  void setBgStartEnd(ff::GameObject* top, ff::GameObject* bottom);
  // One scroll step: every tile down by bgSpeed x the frame time.
  void BackgroundMove();
  // Raises the move event with (1.4 x move.x, 1.4 x move.y, 0); dropped without receivers.
  void OnMouseAction(ff::Vector3 move);

  // A floating number: an idle one from the pool (activated), or a new one when none is idle.
  ff::GameObject* GetTextEffect();
  // A floating number whose clip ended: the counters rewritten, the number idle in the pool with
  // its font size back to 100. One that is already idle is left alone, so a number returns once
  // per showing.
  void AddTextEffect(ff::GameObject* effect);

  // After each passed row (the view manager calls it while the rush is the mode in force).
  void UpdateUI() override;
  // Rewrites both counters of the endless rush; nothing in a stage. The start of a run calls it.
  virtual void UpdateText();

  // The pause of a run. Pause stops game time (rows, the ship, the run's waits; the views still
  // animate) and opens "Paused"; only a run in play pauses, not one that has ended. Resume
  // closes it and gives time back; LeaveRun does the same and then ends the run as a spent
  // shield does (the lose routine, the result popup, the reward of the rows passed).
  void Pause();
  void Resume();
  void LeaveRun();
  bool Paused() const { return paused_; }
  // The back key with no popup open: pauses a run in play (the pause's own popup resumes it).
  void OnBackKey() override { Pause(); }

 private:
  PlayerController* Ship() const;
  ff::Camera* Camera() const;
  bool ScreenToWorld(ff::Vector2 screen, ff::Vector3* out) const;
  void SetShipOnMove(bool on);
  void TouchStep(float distance, ff::Vector2 start, ff::Vector2 current);
  void KeyStep();
  void ReclaimEffects();
  void Moved();
  bool RunInPlay() const;
  void EndPause();

  struct Receiver {
    int id = 0;
    MoveReceiver fn;
    bool dropped = false;  // removed while a move was being raised
  };
  const ff::Input::Touch* td = nullptr;
  bool canCtrl = false;
  std::vector<Receiver> mouseAction;
  std::vector<Receiver> pendingReceivers_;  // added while a move was being raised
  bool raising_ = false;
  int nextReceiver_ = 1;
  ff::Ref<PlayerController> ship_;  // the controller on player
  int shipMoveReceiver_ = 0;        // the registered ship's MoveToPoint in mouseAction
  ff::Vector3 lastPos{};
  bool keysMoving_ = false;
  bool paused_ = false;
  float pausedScale_ = 1;             // the time scale the pause took away
  ff::Ref<ff::Popup> pausePopup_;
};

// On a floating number's root: its clip's end hands the number back to the HUD's pool.
class TextEffect : public ff::Component {
 public:
  ff::Ref<RushUI> hud;  // set when the HUD makes it; else the view manager's rush HUD
  void Awake() override;
  void AnimEnd();
};

}  // namespace Rush
