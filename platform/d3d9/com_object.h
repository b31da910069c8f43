// ComObject: IUnknown for every COM object of the platform (the software device's and D3DX's):
// QueryInterface by the class's interface identifiers, AddRef and Release, each traced under the
// class's name ("IDirect3DTexture9::AddRef"), and the live-COM count of the trace's exit line.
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
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "runtime/trace.h"

namespace tw::d3d {

// A COM class: its interface's name (the trace's symbolic names and method prefix) and the interfaces
// QueryInterface gives besides IUnknown. One static instance per class, alive as long as its objects.
class ComClass {
 public:
  ComClass(const char* kind, std::initializer_list<const IID*> interfaces)
      : kind_(kind), queryInterface_(kind_ + "::QueryInterface"), addRef_(kind_ + "::AddRef"),
        release_(kind_ + "::Release"), interfaces_(interfaces) {}

  const std::string& Kind() const { return kind_; }
  const char* QueryInterfaceName() const { return queryInterface_.c_str(); }
  const char* AddRefName() const { return addRef_.c_str(); }
  const char* ReleaseName() const { return release_.c_str(); }
  bool Implements(REFIID riid) const {
    if (riid == IID_IUnknown) return true;
    for (const IID* iid : interfaces_)
      if (riid == *iid) return true;
    return false;
  }

 private:
  std::string kind_, queryInterface_, addRef_, release_;
  std::vector<const IID*> interfaces_;
};

template <class Interface>
class ComObject : public Interface {
 public:
  // The first program reference is the creator's.
  ComObject(const ComClass& cls, IUnknown* parent) : class_(cls), parent_(parent) {
    if (parent_) parent_->AddRef();
    trace::Register(static_cast<Interface*>(this), cls.Kind());
    trace::AddLiveCom(+1);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    trace::Call call(class_.QueryInterfaceName());
    if (!object) return call.Result(E_POINTER);
    if (!class_.Implements(riid)) {
      *object = nullptr;
      return call.Result(E_NOINTERFACE);
    }
    AddRefProgram();
    *object = static_cast<Interface*>(this);
    return call.Result(S_OK);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    trace::Call call(class_.AddRefName());
    return call.Result(AddRefProgram());
  }
  ULONG STDMETHODCALLTYPE Release() override {
    trace::Call call(class_.ReleaseName());
    return call.Result(ReleaseProgram());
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
    // Still counted only when the derived constructor threw (out of memory): its parent reference goes too.
    if (refs_ > 0 && parent_) parent_->Release();
    trace::Unregister(static_cast<Interface*>(this));
    trace::AddLiveCom(-1);
  }
  // Runs when the program's count reaches 0, before the object may be destroyed.
  virtual void OnLastProgramRelease() {}
  IUnknown* Parent() const { return parent_; }

 private:
  const ComClass& class_;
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
