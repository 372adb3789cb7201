/*
 * Builds a scene that exercises the host: generated textures, a world sprite under a canvas,
 * buttons, drag and drop, a popup, views driven by game events, and sounds. Pointer handlers
 * report through Note, which climbs from the touched object to the DemoLog on the canvas root; the
 * log joins its entries into one text element that a script can read. BuildDemo wires it all
 * together, and the state of its buttons lives in shared counters captured by their listeners.
 * Dragging relies on order: begin clears the drop target, the zone's drop sets it, and the end
 * reads it.
 */
#include "host/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace ff::host {
namespace {

// ---- generated art ----

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A disc shading from a warm centre to a darker rim, soft-edged.
TextureId MakePlanet() {
  constexpr int n = 128;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Samples the pixel's centre on a -1..1 scale: x = 0 gives about -0.992 and x = 127 about
      // 0.992, so the disc is symmetric.
      float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      // Keeps the colour at its rim value in the corners, where r exceeds 1.
      float t = std::min(r, 1.f);
      uint8_t* p = &px[(y * n + x) * 4];
      p[0] = ToByte(1.0f - 0.22f * t);
      p[1] = ToByte(0.67f - 0.4f * t);
      p[2] = ToByte(0.24f - 0.12f * t);
      // One pixel is 2/128 = 1/64 on this scale, so alpha is full up to r = 63/64 and zero from r
      // = 1. Beyond the rim the value is negative and ToByte clamps it.
      p[3] = ToByte((1 - r) * n * 0.5f);  // about one pixel of soft edge
    }
  return CreateTexture("demo_planet", n, n, px.data());
}

// A small arrow-shaped ship pointing up: hull, wings and a cockpit, on transparent ground.
TextureId MakeShip() {
  constexpr int n = 128;
  // Zero-filled, so pixels that no shape below covers stay transparent.
  std::vector<uint8_t> px(n * n * 4, 0);
  auto put = [&](int x, int y, uint32_t rgb) {
    uint8_t* p = &px[(y * n + x) * 4];
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
    p[3] = 255;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n;  // v: 0 nose .. 1 tail
      // The hull widens towards the tail: its half width at v = 0.5 is 0.08 of the image, about 10
      // pixels.
      bool hull = std::abs(u) < 0.12f * v + 0.02f && v > 0.06f && v < 0.92f;
      // The half width grows from 0.1125 at v = 0.55 to 0.45 at v = 0.85, which gives swept wings.
      bool wing = v > 0.55f && v < 0.85f && std::abs(u) < 0.45f * (v - 0.45f) / 0.4f;
      bool cockpit = std::abs(u) < 0.05f && v > 0.3f && v < 0.45f;
      // The shapes overlap, and the first match wins: cockpit over hull over wing.
      if (cockpit) put(x, y, 0x59d0ff);
      else if (hull) put(x, y, 0xd8dee9);
      else if (wing) put(x, y, 0x8fa3bf);
    }
  return CreateTexture("demo_ship", n, n, px.data());
}

// ---- behaviour ----

// Keeps the last events as one line of text, for scripts to read back.
class DemoLog : public Component {
 public:
  // Null until BuildDemo has made the text. Entries added before that are kept and appear with the
  // next one.
  UIText* out = nullptr;
  // Scripts see from the log whether a run ended in an orderly quit.
  void OnApplicationQuit() override { Log::Info("demo: quit hooks ran"); }
  void Add(std::string_view event) {
    // Compares with the last entry alone: drag, drag, enter, drag is kept as drag, enter, drag.
    if (!entries_.empty() && entries_.back() == event) return;  // a run of drags is one entry
    entries_.emplace_back(event);
    // Entries go in one at a time, so dropping the oldest one is enough to hold the list at 24.
    if (entries_.size() > kKeep) entries_.erase(entries_.begin());
    if (!out) return;
    out->text.clear();
    for (const auto& e : entries_) {
      if (!out->text.empty()) out->text += ' ';
      out->text += e;
    }
  }
  // Starts at go itself, then goes up. Null when no object on the way has a log, in which case
  // Note does nothing.
  static DemoLog* Of(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent())
      if (auto* l = g->GetComponent<DemoLog>()) return l;
    return nullptr;
  }

 private:
  static constexpr size_t kKeep = 24;
  std::vector<std::string> entries_;
};

void Note(GameObject* go, std::string_view what) {
  // Entries read as "click:backPanel": what happened, then the object's name.
  if (DemoLog* l = DemoLog::Of(go)) l->Add(std::string(what) + ":" + go->name);
}

class TapNotes : public Component, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override { Note(gameObject(), "click"); }
};

// Draggable and DropZone refer to each other, so this one is declared ahead and
// Draggable::OnEndDrag is defined after both.
class DropZone;

// Follows the pointer while dragged; back home unless dropped on a zone.
class Draggable : public Component,
                  public IPointerClickHandler,
                  public IPointerEnterHandler,
                  public IPointerExitHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler {
 public:
  // Set by DropZone::OnDrop and read in OnEndDrag, so the drop must be delivered before the end of
  // the drag.
  DropZone* droppedOn = nullptr;
  // Read once. After a successful drop home stays the starting place, so a later miss returns the
  // image there and not to the zone.
  void Start() override { home_ = UiRect(gameObject())->ScreenPosition(); }
  void OnPointerClick(PointerEventData&) override { Note(gameObject(), "click"); }
  void OnPointerEnter(PointerEventData&) override { Note(gameObject(), "enter"); }
  void OnPointerExit(PointerEventData&) override { Note(gameObject(), "exit"); }
  void OnBeginDrag(PointerEventData& e) override {
    Note(gameObject(), "begin");
    // Without this, a miss would still count as a drop on the zone of an earlier drag.
    droppedOn = nullptr;
    // Keeps the image from jumping to the pointer: at (300, 900) grabbed at (320, 910) the offset
    // is (-20, -10), and a pointer at (500, 900) then puts it at (480, 890).
    grab_ = UiRect(gameObject())->ScreenPosition() - e.position;
    // See through the dragged image, so the pointer finds what lies under it.
    if (auto* img = gameObject()->GetComponent<UIImage>()) img->raycastTarget = false;
  }
  void OnDrag(PointerEventData& e) override {
    Note(gameObject(), "drag");
    UiRect(gameObject())->SetScreenPosition(e.position + grab_);
  }
  void OnEndDrag(PointerEventData&) override;

 private:
  Vector2 home_{};
  Vector2 grab_{};
};

class DropZone : public Component, public IDropHandler, public IPointerEnterHandler, public IPointerExitHandler {
 public:
  void OnPointerEnter(PointerEventData&) override { Note(gameObject(), "enter"); }
  void OnPointerExit(PointerEventData&) override { Note(gameObject(), "exit"); }
  void OnDrop(PointerEventData& e) override {
    Note(gameObject(), "drop");
    // The object may be something else that can be dragged; without a Draggable the drop is noted
    // and nothing more.
    if (e.pointerDrag)
      if (auto* d = e.pointerDrag->GetComponent<Draggable>()) d->droppedOn = this;
  }
};

void Draggable::OnEndDrag(PointerEventData&) {
  Note(gameObject(), "end");
  // Undoes OnBeginDrag; left off, the image could not be picked up again.
  if (auto* img = gameObject()->GetComponent<UIImage>()) img->raycastTarget = true;
  RectTransform* rt = UiRect(gameObject());
  if (droppedOn) {
    // Snaps to the zone's centre, wherever in the zone the pointer let go.
    rt->SetScreenPosition(UiRect(droppedOn->gameObject())->ScreenRect().Centre());
    Audio::Play("Merge Done");
  } else {
    rt->SetScreenPosition(home_);
    Audio::Play("put down");
  }
}

// The local clock, to the second; formatted in place so a steady frame allocates nothing.
class ClockText : public Component {
 public:
  UIText* out = nullptr;
  void Update() override {
    DateTime t = Clock::Now();
    // The test for an empty text makes the first frame write even if the time equals the default
    // shown_. out must be set before the first Update.
    if (t == shown_ && !out->text.empty()) return;
    shown_ = t;
    // Holds the 19 characters of a four-digit year's time and the final zero. assign below reuses
    // the string's storage.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    out->text.assign(buf);
  }

 private:
  DateTime shown_{};
};

// ---- building ----

GameObject* Element(const char* name, GameObject* parent, Vector2 centre, Vector2 size) {
  // The centre is in the parent's own coordinates, counted from a corner: a child at half its
  // parent's size sits in the middle, as MakeButton's label does.
  GameObject* go = parent->world().CreateObject(name, parent);
  UiRect(go)->Place({0, 0}, centre, size);
  return go;
}

UIImage* Panel(GameObject* go, unsigned rgb, Sprite sprite = {}) {
  auto* img = go->AddComponent<UIImage>();
  img->color = Color::Rgb(rgb);
  img->sprite = sprite;
  return img;
}

UIText* Label(GameObject* parent, const char* name, std::string text, float size, Vector2 centre, Vector2 box,
              unsigned rgb = 0xffffff) {
  GameObject* go = Element(name, parent, centre, box);
  auto* t = go->AddComponent<UIText>();
  t->text = std::move(text);
  t->fontSize = size;
  t->color = Color::Rgb(rgb);
  return t;
}

// A button: a coloured plate with a label child named "label".
Button* MakeButton(const char* name, GameObject* parent, Vector2 centre, Vector2 size, unsigned rgb,
                   std::string text) {
  GameObject* go = Element(name, parent, centre, size);
  Panel(go, rgb);
  auto* b = go->AddComponent<Button>();
  // The plate's only text, so listeners find it with GetComponentInChildren when they change the
  // caption.
  Label(go, "label", std::move(text), 48, {size.x * 0.5f, size.y * 0.5f}, size);
  return b;
}

void BuildPopup(GameObject& root) {
  // The open button's listener looks up "panel/popupText" by path, so these two names must change
  // together with it.
  GameObject* panel = Element("panel", &root, {540, 960}, {820, 640});
  Panel(panel, 0x24304a);
  Label(panel, "popupText", "Popup", 64, {410, 110}, {760, 100});
  Button* counter = MakeButton("counterButton", panel, {410, 300}, {460, 130}, 0x5a4fcf, "taps: 0");
  // On the heap because the listener outlives this function; a captured reference to a local would
  // dangle.
  auto owned = std::make_shared<int>(0);  // this copy's own count
  counter->AddListener([counter, owned] {
    ++*owned;
    if (auto* t = counter->gameObject()->GetComponentInChildren<UIText>())
      t->text = "taps: " + std::to_string(*owned);
    Audio::Play("click");
  });
  Button* close = MakeButton("closeButton", panel, {410, 500}, {460, 130}, 0x8a3b3b, "Close");
  close->AddListener([close] {
    // Finds the popup by climbing from the button, so the builder needs no pointer to the popup it
    // is filling.
    if (auto* p = close->gameObject()->GetComponentInParent<Popup>()) p->Hide();
    Audio::Play("click");
  });
}

void BuildDemo(World& w) {
  // Looks the textures up first, so building the scene again reuses them instead of creating a
  // second pair.
  TextureId planet = FindTexture("demo_planet") ? FindTexture("demo_planet") : MakePlanet();
  TextureId ship = FindTexture("demo_ship") ? FindTexture("demo_ship") : MakeShip();

  GameObject* camGo = w.CreateObject("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform.localPosition = {0, 0, -10};
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  // This is half the view's height: 20 units over 1920 px give the 96, and the planet's 3 units
  // come to 288 px.
  cam->orthographicSize = 10;  // 96 logical px per world unit
  cam->backgroundColor = Color::Rgb(0x1b2230);

  // A world sprite, drawn by the camera under the UI.
  GameObject* planetGo = w.CreateObject("planet");
  planetGo->transform.localPosition = {0, 6, 0};
  auto* sr = planetGo->AddComponent<SpriteRenderer>();
  sr->sprite = {planet, {0, 0, 128, 128}};
  sr->size = {3, 3};

  Canvas* canvas = Canvas::Create("DemoCanvas");
  GameObject* root = canvas->gameObject();
  // Placed on the root so that Note finds it from any element below.
  auto* log = root->AddComponent<DemoLog>();

  Label(root, "title", "Fleetforge host demo", 64, {540, 110}, {1000, 100});
  auto* clock = root->AddComponent<ClockText>();
  clock->out = Label(root, "clockText", "", 40, {540, 190}, {1000, 60}, 0x9fb0c8);
  Label(root, "seedText", "draw " + std::to_string(Random::Range(0, 1000000)), 32, {540, 240}, {1000, 50},
        0x7f8ea8);

  // Spans x 70 to 1010 and y 650 to 1150, so the drop zone and the drag image made after it both
  // lie over it.
  GameObject* back = Element("backPanel", root, {540, 900}, {940, 500});
  Panel(back, 0x2a3550);
  back->AddComponent<TapNotes>();

  GameObject* zone = Element("dropZone", root, {800, 900}, {280, 280});
  Panel(zone, 0x2f6b4a);
  zone->AddComponent<DropZone>();

  GameObject* drag = Element("dragImage", root, {300, 900}, {220, 220});
  Panel(drag, 0xffffff, {ship, {0, 0, 128, 128}});
  drag->AddComponent<Draggable>();

  ViewSystem* views = ViewSystem::Instance();
  // Registered before the open button exists, as its listener asks for the popup by this name.
  views->RegisterPopup("DemoPopup", Template("DemoPopup", BuildPopup));
  auto count = std::make_shared<int>(0);
  Button* open = MakeButton("demoButton", root, {540, 1290}, {560, 140}, 0x3d7bd9, "Open popup");
  open->AddListener([open, count] {
    Audio::Play("click");
    Popup* p = ViewSystem::Instance()->GetPopup("DemoPopup");
    // Without a popup the click is heard, but nothing is counted or noted.
    if (!p) return;
    ++*count;
    if (GameObject* t = p->gameObject()->Find("panel/popupText"))
      t->GetComponent<UIText>()->text = "Popup #" + std::to_string(*count);
    p->Show();
    // The first opening is noted as "popup1:demoButton".
    Note(open->gameObject(), "popup" + std::to_string(*count));
  });

  Button* event = MakeButton("eventButton", root, {540, 1460}, {560, 140}, 0x3d7bd9, "Send ShowInfo");
  // Needs no listener: InfoView lists this event itself, BadgeView reacts through the view system,
  // and the log notes it as "event:ShowInfo".
  event->gameEvent = "ShowInfo";

  // Starts false to agree with the label "Music: off"; the listener changes flag, sound and label
  // together.
  auto playing = std::make_shared<bool>(false);
  Button* musicBtn = MakeButton("musicButton", root, {540, 1620}, {560, 110}, 0x444e66, "Music: off");
  musicBtn->AddListener([musicBtn, playing] {
    *playing = !*playing;
    if (*playing) Audio::PlayLoop("Rush BGM");
    else Audio::StopAll();
    musicBtn->gameObject()->GetComponentInChildren<UIText>()->text = *playing ? "Music: on" : "Music: off";
  });

  UIText* events = Label(root, "eventLog", "", 30, {540, 1790}, {1020, 160}, 0xc8d0dc);
  // Up to 24 entries share one string, far more than a single line of this box holds.
  events->wrap = true;
  log->out = events;

  // A view shown and hidden by game events it lists itself...
  GameObject* info = Element("InfoView", root, {540, 560}, {940, 150});
  Panel(info, 0x4a3d7a);
  auto* infoView = info->AddComponent<View>();
  infoView->startHidden = true;
  infoView->showOnEvents = {"ShowInfo"};
  infoView->hideOnEvents = {"HideInfo"};
  Label(info, "infoText", "shown by ShowInfo", 40, {300, 75}, {560, 100});
  // A child of InfoView, so it can be pressed only while the view is shown.
  MakeButton("closeInfo", info, {760, 75}, {280, 110}, 0x6a5aa0, "Hide")->gameEvent = "HideInfo";

  // ...and one the view system shows for an event, as configured on it.
  GameObject* badge = Element("BadgeView", root, {980, 240}, {120, 60});
  Panel(badge, 0xd9a03d);
  Label(badge, "badgeText", "info", 32, {60, 30}, {120, 60}, 0x1b2230);
  badge->AddComponent<View>()->startHidden = true;
  // Refers to the badge by object name, which must match the one given to Element above. The first
  // list is shown, the second hidden.
  views->AddEventReaction("ShowInfo", {"BadgeView"}, {});
  views->AddEventReaction("HideInfo", {}, {"BadgeView"});
  // The view system outlives the scene: the listener holds the log by a checked reference.
  views->AddListener("", [ref = Ref<DemoLog>(log)](std::string_view e) {
    // Once the log is gone with its scene, Get gives null and the event is dropped.
    if (DemoLog* l = ref.Get()) l->Add("event:" + std::string(e));
  });
}

}  // namespace

void RegisterDemoScene(World& world) { world.RegisterScene(kDemoScene, BuildDemo, 0); }

}  // namespace ff::host
