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
//   OnEnable    right after Awake, and whenever it becomes enabled and active again.
//   Start       once, at the start of the first frame that begins after its creation, before
//               any physics step or Update of that frame. An object created during a frame
//               gets its Start on the next frame. Deferred while the component is disabled.
//   FixedUpdate every physics step.
//   Update      every frame.
//   LateUpdate  every frame, after every component's Update.
//   OnTriggerEnter / OnTriggerExit   from the physics step, after that step's FixedUpdates.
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
// Within each pass, components run by ExecutionOrder() (lower first), then by creation order.
// The game's cross-object orders are declared through ExecutionOrder (see platform/order.h).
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
