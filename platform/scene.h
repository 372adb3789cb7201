#pragma once
// Scene objects, components and their lifecycle: the umbrella header game code includes.
//
// One header per family: object.h (ObjectId, Object, Ref), transform.h, routine.h (Routine,
// WaitForSeconds, NextFrame), component.h, game_object.h, template.h, world.h (World,
// TimeState, SceneLoad and the Instantiate/Destroy shorthands).
//
// Lifecycle of a component, in order:
//   Awake       once, when the component is added to an object that is active in its hierarchy
//               (or, if not, when the object first becomes active). Objects built together
//               (a template clone, a scene build) get Awake only after the whole tree exists.
//               Under an object authored hidden (below) it comes as if the object were active.
//   OnEnable    right after Awake when enabled and active in the hierarchy, and whenever it
//               becomes enabled and active again.
//   Start       once, at the start of the first frame that begins after its creation, before
//               any physics step or Update of that frame. An object created during a frame
//               gets its Start on the next frame. Deferred while the component is disabled or
//               its object inactive, until the first frame after it is first enabled.
//   FixedUpdate every physics step.
//   Update      every frame.
//   LateUpdate  every frame, after every component's Update.
//   OnTriggerEnter / OnTriggerExit   from the physics step, after that step's FixedUpdates.
//   OnApplicationPause at every pause (true: the window lost focus or was minimised, the app went
//               to the background) and resume (false), between two frames.
//   OnApplicationQuit  at an orderly quit, before the scene is torn down.
//   OnDisable   when disabled, deactivated, or before being destroyed.
//   OnDestroy   once, when destroyed.
//
// One frame (World::Frame):
//   1. Integration point: components created since the last frame join the update lists,
//      components destroyed at once leave them. Nothing created or destroyed inside a hook
//      changes the lists being iterated before this point of the next frame.
//   2. Time advances (delta clamped to maximumDeltaTime, times timeScale), then the frame hooks
//      run (the local clock advances there).
//   3. Start for every component that has not started.
//   4. Physics: as many fixed steps as accumulated time requires (possibly none). Each step:
//      FixedUpdate of all, then the physics world step and its trigger enter/exit calls.
//   5. Update of all.
//   6. Timers: delayed Invoke calls and routines whose wait is over, in due order; then the
//      callables other threads posted to the main thread (platform/main_thread.h).
//   7. LateUpdate of all.
//   8. End of frame: objects destroyed "at the end of the frame" (and delayed destroys that
//      fell due) get OnDisable and OnDestroy, children first, and are freed.
//
// Authored hidden (a View with startHidden, a popup fetched from its template): when a batch
// ends, before anything of it wakes, each component built in it is asked StartsHidden(); a yes
// makes its object inactive and marks it to wake while inactive (GameObject::SetWakeWhileInactive,
// also usable on its own). The components of that subtree then get Awake with the batch, so they
// can register (a view registers with the ViewSystem by name then), but no OnEnable, Start,
// update or OnDisable runs while it stays inactive (OnApplicationQuit and OnDestroy do). Activating it (View::Show) runs OnEnable,
// and Start on the next frame the first time; deactivating it (the end of View::Hide) runs
// OnDisable. Components added or moved under it later wake the same way. An object inactive
// the ordinary way keeps its subtree asleep as before, whether below a hidden object or above.
// Outside a batch the question comes when the component may first wake, which on an active
// object is inside AddComponent, before the caller can set any field: set startHidden inside a
// recipe or scene build (or between World::BeginBatch and EndBatch).
//
// Within each pass, components run by ExecutionOrder() (lower first), then by creation order.
// The game's cross-object orders are declared through ExecutionOrder (the game declares its own in core/order.h).
//
// Scene loads: a load steps at the integration point; when it activates, the roots not marked
// DontDestroyOnLoad are destroyed at once and the new scene is built as one batch there, so its
// components get Start in that same frame.
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "platform/transform.h"
#include "platform/world.h"
