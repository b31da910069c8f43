// HandleTable: the process's GDI objects by handle. Handles are never reused, so a handle kept after
// its object was deleted stays invalid ("stale") for good. Objects a program creates are counted in
// the trace's live-gdi figure; stock objects and display DCs (the window manager's) are not.
// Single-threaded, like the programs.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gdi/gdi_object.h"

namespace tw::gdi {

class Dc;

class HandleTable {
 public:
  // The process's table, gdi::State().handles.
  static HandleTable& Instance();

  enum class Ownership { Program, System, Stock };

  // Takes the object, gives it a fresh handle and registers it with the trace as `traceKind`.
  HGDIOBJ Add(std::unique_ptr<GdiObject> object, std::string_view traceKind, Ownership ownership);
  // Null for a handle that is not (or no longer) a live object.
  GdiObject* Find(const void* handle) const;
  template <typename T>
  T* FindAs(const void* handle, ObjectKind kind) const {
    GdiObject* object = Find(handle);
    return object && object->Kind() == kind ? static_cast<T*>(object) : nullptr;
  }
  // Destroys the object; its handle becomes stale.
  void Remove(const void* handle);

  // The live DCs, for ownership checks.
  const std::vector<Dc*>& Dcs() const { return dcs_; }
  // True when some DC has `object` selected (or saved by SaveDC).
  bool IsHeld(const GdiObject* object) const;

  // Destroys every object, stock ones included; handles start again from the first.
  void Reset();

 private:
  struct Entry {
    std::unique_ptr<GdiObject> object;
    Ownership ownership;
  };
  std::unordered_map<uintptr_t, Entry> objects_;
  // The last handle found and its object (programs pass the same DC call after call); cleared when
  // an object goes.
  mutable uintptr_t lastHandle_ = 0;
  mutable GdiObject* lastObject_ = nullptr;
  std::vector<Dc*> dcs_;
  uintptr_t next_ = 1;
};

}  // namespace tw::gdi
