#pragma once
// Execution order of the game's components (lower runs first in every pass, including Awake
// within one scene build or clone). These encode the cross-object orders the game relies on:
//  - the save store and game state exist before anything in a scene reads them;
//  - game scene creation: merge scene controller (loads state, first-play money), then the view
//    manager, then the merge controller; the inventory manager after the level table exists;
//    HUDs register their views after the view manager exists;
//  - game scene first frame: merge scene controller binds the bag and offers the return reward
//    before the merge controller restores the buy button's level;
//  - rush clone: spawner, background, ship take their data at creation; on the first frame the
//    ship registers with the rush manager and HUD before the rush controller registers.
// The engine's own components are not listed: the UI event system (ff::EventSystem::kOrder,
// -2000) turns the frame's pointer samples into events before any of these run.
namespace Script::order {

constexpr int SaveManager = -1000;
constexpr int GameManager = -990;
constexpr int AdManager = -980;
constexpr int Tracking = -970;
constexpr int SceneController = -900;   // loading scene
constexpr int GameController = -500;    // merge scene controller
constexpr int UIManager = -400;         // view manager
constexpr int PopupManager = -390;
constexpr int CameraRig = -380;
constexpr int MergeManager = -310;
constexpr int MergeController = -300;
constexpr int InventoryManager = -200;
constexpr int Hud = -100;               // HUDs and views registering with the view manager
constexpr int RushManager = -90;
constexpr int BlockSpawner = -60;
constexpr int RushBg = -50;
constexpr int PlayerShip = -40;
constexpr int RushController = -30;
constexpr int Default = 0;

}  // namespace Script::order
