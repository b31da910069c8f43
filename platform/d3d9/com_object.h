// ComObject: reference counting shared by every COM object of the software device.
//
// Two kinds of reference keep an object alive:
// - program references, counted by AddRef/Release and reported by them;
// - holds, taken by the device for what is bound to it (a texture set on a stage, a stream source,
//   the index buffer) and by state blocks for what they recorded. A hold does not show in the
//   program's count, so a program that releases a texture it left bound sees 0 and the device goes
//   on drawing with it until it is unbound or the device goes away.
// An object that has a parent (a resource's device, a device's Direct3D object) holds one program
// reference on it while its own program count is above 0. The object is destroyed
// when both counts are 0. Each live object is counted in the trace's live-com figure.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include <windows.h>

#include "runtime/trace.h"

namespace tw::d3d {

template <class Interface>
class ComObject : public Interface {
 public:
  // The first program reference is the creator's.
  ComObject(std::string_view kind, IUnknown* parent) : parent_(parent) {
    if (parent_) parent_->AddRef();
    trace::Register(static_cast<Interface*>(this), kind);
    trace::AddLiveCom(+1);
  }

  ULONG Refs() const { return refs_; }

  // A held object the program takes up again (GetTexture of a texture it released) takes its
  // reference on the parent again.
  ULONG AddRefProgram() {
    if (refs_++ == 0 && parent_) parent_->AddRef();
    return refs_;
  }

  // The program's Release. A call after the count reached 0 is ignored (returns 0).
  ULONG ReleaseProgram() {
    if (refs_ == 0) return 0;
    ULONG left = --refs_;
    if (left == 0) {
      IUnknown* parent = parent_;
      OnLastProgramRelease();
      if (holds_ == 0) delete this;
      // Releasing the parent may destroy it, and with it the holds on this object: `this` is not
      // touched after this line.
      if (parent) parent->Release();
    }
    return left;
  }

  void Hold() { ++holds_; }
  void Unhold() {
    if (holds_ == 0) return;
    if (--holds_ == 0 && refs_ == 0) delete this;
  }

 protected:
  ~ComObject() override {
    trace::Unregister(static_cast<Interface*>(this));
    trace::AddLiveCom(-1);
  }
  // Runs when the program's count reaches 0, before the object may be destroyed.
  virtual void OnLastProgramRelease() {}
  IUnknown* Parent() const { return parent_; }

 private:
  ULONG refs_ = 1;
  ULONG holds_ = 0;
  IUnknown* parent_;
};

// Replaces a held pointer: holds the new object, then lets go of the old one.
template <class T>
void AssignHeld(T*& slot, T* value) {
  if (slot == value) return;
  if (value) value->Hold();
  T* old = std::exchange(slot, value);
  if (old) old->Unhold();
}

}  // namespace tw::d3d
