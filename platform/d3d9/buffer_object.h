// BufferObject: what vertex and index buffers share (reference counting, the resource methods,
// Lock and Unlock over a BufferStorage); VertexBuffer and IndexBuffer add their GetDesc.
#pragma once

#include <d3d9.h>

#include "d3d9/buffer_storage.h"
#include "d3d9/com_object.h"
#include "runtime/faults.h"
#include "runtime/counters.h"
#include "runtime/trace.h"

namespace tw::d3d {

class Device;
// Device is incomplete in this header, so turning it into its interface is left to this function.
void AddRefDevice(Device* device, IDirect3DDevice9** out);

// Trace names of one buffer interface's resource methods.
struct BufferNames {
  const char* getDevice;
  const char* setPriority;
  const char* getPriority;
  const char* preLoad;
  const char* getType;
  const char* lock;
  const char* unlock;
};

// The derived class supplies the trace names, the resource type and the pool; the lock rules are
// left to storage_, and lifetime to ComObject.
template <class Interface>
class BufferObject : public ComObject<Interface> {
 public:
  Device* Owner() const { return device_; }
  const uint8_t* Data() const { return storage_.Data(); }
  UINT Size() const { return storage_.Size(); }

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override {
    trace::Call call(names_.getDevice);
    if (!device) return call.Result(D3DERR_INVALIDCALL);
    AddRefDevice(device_, device);
    return call.Result(D3D_OK);
  }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override {
    trace::Call call(names_.setPriority);
    call.Arg(int64_t(priority));
    // Outside the managed pool priority_ stays 0, so GetPriority reports 0 there too.
    if (pool_ != D3DPOOL_MANAGED) return call.Result(DWORD(0));
    DWORD old = priority_;
    priority_ = priority;
    return call.Result(old);
  }
  DWORD STDMETHODCALLTYPE GetPriority() override {
    trace::Call call(names_.getPriority);
    return call.Result(priority_);
  }
  void STDMETHODCALLTYPE PreLoad() override { trace::Call call(names_.preLoad); }
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override {
    trace::Call call(names_.getType);
    return call.Result(type_);
  }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    trace::Call call(names_.lock);
    if (call.Writes()) call.Arg(int64_t(offset)).Arg(int64_t(size)).Arg(trace::Hex(flags));
    // An injected failure looks like a real one: the pointer is nulled and no lock is counted.
    if (faults::ShouldFail("Lock")) {
      if (data) *data = nullptr;
      return call.Result(D3DERR_INVALIDCALL);
    }
    const HRESULT hr = storage_.Lock(offset, size, data);
    // Counts the whole locked range, written or not. Size 0 means up to the end: offset 64 in a
    // 256-byte buffer counts 192. Success guarantees that offset is below the size, so the
    // subtraction cannot wrap.
    if (SUCCEEDED(hr) && !(flags & D3DLOCK_READONLY))
      counters::Current().uploadBytes += size == 0 ? storage_.Size() - offset : size;
    return call.Result(hr);
  }
  HRESULT STDMETHODCALLTYPE Unlock() override {
    trace::Call call(names_.unlock);
    return call.Result(storage_.Unlock());
  }

 protected:
  // The device comes twice: as Device* for Owner, and as the IUnknown on which the base takes its
  // reference. If allocating storage_ throws, the base destructor gives that reference back.
  BufferObject(const ComClass& cls, const BufferNames& names, D3DRESOURCETYPE type, Device* device,
               IUnknown* deviceUnknown, UINT size, DWORD usage, D3DPOOL pool)
      : ComObject<Interface>(cls, deviceUnknown), names_(names), type_(type), device_(device),
        storage_(size), usage_(usage), pool_(pool) {}

  // Held by reference, so the names must outlive the buffer.
  const BufferNames& names_;
  D3DRESOURCETYPE type_;
  // Takes no reference of its own; the base's parent reference lasts only while the program's
  // count is above 0.
  Device* device_;
  BufferStorage storage_;
  DWORD usage_;
  D3DPOOL pool_;
  DWORD priority_ = 0;
};

}  // namespace tw::d3d
