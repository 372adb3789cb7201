// Object registry: slot + generation, so a stale reference never reads a freed object.
#include "platform/object.h"

#include <cstdint>
#include <vector>

#include "engine/object_registry.h"

namespace ff {

namespace {
struct Registry {
  std::vector<uint32_t> gens;  // current generation per slot; odd = live
  std::vector<uint32_t> freeSlots;
  ObjectId Acquire() {
    uint32_t slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = static_cast<uint32_t>(gens.size());
      gens.push_back(0);
    }
    uint32_t& g = gens[slot];
    g += 1;
    if (g % 2 == 0) g += 1;  // live generations are odd
    return {slot, g};
  }
  void Release(ObjectId id) {
    if (id.slot < gens.size() && gens[id.slot] == id.gen) {
      gens[id.slot] += 1;  // even: dead
      freeSlots.push_back(id.slot);
    }
  }
  bool Alive(ObjectId id) const { return id.gen != 0 && id.slot < gens.size() && gens[id.slot] == id.gen; }
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Object::Object() : id_(Reg().Acquire()) {}
Object::~Object() { Reg().Release(id_); }
bool Object::IsAlive(ObjectId id) { return Reg().Alive(id); }

void ReleaseObjectId(ObjectId id) { Reg().Release(id); }

}  // namespace ff
