/*
 * Gives GDI objects their handles, owns them until they are removed or the table is reset, and
 * finds them again by handle. The map holds the objects, a list of bare pointers lets IsHeld ask
 * the DCs what they have selected, and the last hit is remembered for repeated lookups. Add,
 * Remove and Reset have to keep these and the trace in step.
 */
#include "gdi/handle_table.h"

#include <algorithm>

#include "gdi/dc.h"
#include "gdi/gdi_state.h"
#include "runtime/trace.h"

namespace tw::gdi {

HandleTable& HandleTable::Instance() { return State().handles; }

HGDIOBJ HandleTable::Add(std::unique_ptr<GdiObject> object, std::string_view traceKind,
                         Ownership ownership) {
  // Handle values look like the platform's: small, even, never null, never reused.
  uintptr_t value = 0x10000 + (next_++ << 4);
  // Counting starts at 1, so the first handle is 0x10010 and the next 0x10020.
  auto* handle = reinterpret_cast<HGDIOBJ>(value);
  object->handle_ = handle;
  object->stock_ = ownership == Ownership::Stock;
  if (object->Kind() == ObjectKind::Dc) dcs_.push_back(static_cast<Dc*>(object.get()));
  // The move leaves object empty, so its handle, stock flag and DC entry are set before it.
  objects_[value] = Entry{std::move(object), ownership};
  trace::Register(handle, traceKind);
  if (ownership == Ownership::Program) trace::AddLiveGdi(+1);
  return handle;
}

GdiObject* HandleTable::Find(const void* handle) const {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value == lastHandle_ && value != 0) return lastObject_;
  auto it = objects_.find(value);
  if (it == objects_.end()) return nullptr;
  lastHandle_ = value;
  lastObject_ = it->second.object.get();
  return lastObject_;
}

void HandleTable::Remove(const void* handle) {
  auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
  if (it == objects_.end()) return;
  GdiObject* object = it->second.object.get();
  // The list does not own the DC, so the pointer leaves it before erase destroys the object.
  if (object->Kind() == ObjectKind::Dc) dcs_.erase(std::find(dcs_.begin(), dcs_.end(), object));
  if (it->second.ownership == Ownership::Program) trace::AddLiveGdi(-1);
  trace::Unregister(handle);
  objects_.erase(it);
  lastHandle_ = 0;
  lastObject_ = nullptr;
}

void HandleTable::Reset() {
  for (auto& [value, entry] : objects_) {
    if (entry.ownership == Ownership::Program) trace::AddLiveGdi(-1);
    trace::Unregister(entry.object->Handle());
  }
  objects_.clear();
  lastHandle_ = 0;
  lastObject_ = nullptr;
  dcs_.clear();
  next_ = 1;
}

bool HandleTable::IsHeld(const GdiObject* object) const {
  return std::any_of(dcs_.begin(), dcs_.end(), [object](const Dc* dc) { return dc->Holds(object); });
}

}  // namespace tw::gdi
