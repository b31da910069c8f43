// Textures and buffers: reference counting with the device, creation checks, locks.
#include <cstring>

#include "d3d9/tests/test_window.h"
#include "runtime/faults.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

namespace tw::test {
namespace {

using ResourceTest = DeviceTest;

// The interfaces have no call that reads the count, so AddRef raises it by one and the value
// returned by Release is the count as it was before.
ULONG Count(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// The device counts the program's own reference plus one for each resource the program still
// holds: 1 alone, 3 with the texture and the vertex buffer. A resource gives its reference back
// when its own count reaches zero, even if it stays bound.
TEST_F(ResourceTest, ObjectsHoldTheirDevice) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  EXPECT_EQ(Count(d3d_), 2u);  // the device holds the Direct3D object
  EXPECT_EQ(Count(device_), 1u);
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(112, 0, 0x144, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  EXPECT_EQ(Count(device_), 3u);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  // GetDevice added a reference for the caller, a fourth, so giving it back returns 3.
  EXPECT_EQ(owner->Release(), 3u);

  // Bound objects stay usable after the program's last release, without counting as its references.
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  // The count the program sees falls to 0 while the binding on stage 0 keeps the texture alive.
  // That is why GetTexture can hand out the same pointer below.
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(Count(device_), 1u);
  IDirect3DBaseTexture9* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, texture);
  EXPECT_EQ(Count(device_), 2u);  // taken up again, it holds the device again
  EXPECT_EQ(bound->Release(), 0u);

  // Releasing the device last destroys what only it still held.
  int live = trace::LiveCom();
  EXPECT_EQ(device_->Release(), 0u);
  // TearDown releases device_ when it isn't null, so it must be cleared here or the destroyed
  // device would be released again.
  device_ = nullptr;
  // The two objects that go are the device and the texture bound to it. The vertex buffer was
  // never bound, so its own last release came before live was read.
  EXPECT_EQ(trace::LiveCom(), live - 2);
  EXPECT_EQ(Count(d3d_), 1u);
}

TEST_F(ResourceTest, QueryInterfaceKnowsTheTextureInterfaces) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  void* object = nullptr;
  EXPECT_EQ(texture->QueryInterface(IID_IDirect3DBaseTexture9, &object), S_OK);
  EXPECT_EQ(object, static_cast<void*>(texture));
  // object still holds the texture's address from the call before, so the null checked next shows
  // that a refused query overwrites the caller's pointer.
  EXPECT_EQ(texture->QueryInterface(IID_IDirect3DVertexBuffer9, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // The successful QueryInterface added a reference to the one from CreateTexture, so two releases
  // are needed and the first leaves 1.
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(texture->Release(), 0u);
}

// The full chain halves the larger side down to 1: 256 x 64 gives 9 levels, 5 x 3 gives 3 (widths
// 5, 2, 1). A 16 x 16 texture has 5 at most, so asking for 6 is refused.
TEST_F(ResourceTest, TextureCreation) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  struct Case {
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    HRESULT expected;
    DWORD levelCount;
  } cases[] = {
      {256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 1},
      {140, 22, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 1},  // not a power of two
      {256, 64, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, D3D_OK, 9},   // 0: the full chain
      {5, 3, 0, 0, D3DFMT_A8, D3DPOOL_DEFAULT, D3D_OK, 3},
      {16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},  // more than the chain
      {0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
      {16, 16, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
      {16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
      {16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " levels " << c.levels << " format " << c.format);
    // The pointer starts as a non-null dummy, so finding null after a refused creation proves that
    // the call itself cleared it.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(device_->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture, nullptr),
              c.expected);
    if (FAILED(c.expected)) {
      EXPECT_EQ(texture, nullptr);
      continue;
    }
    EXPECT_EQ(texture->GetLevelCount(), c.levelCount);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(c.levelCount - 1, &desc), D3D_OK);
    // With a single level the last one is level 0 and keeps the full width. In the longer chains
    // the last level is 1 wide.
    EXPECT_EQ(desc.Width, c.levelCount == 1 ? c.width : 1u);  // each level halves, down to 1
    EXPECT_EQ(desc.Format, c.format);
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.width);
    EXPECT_EQ(desc.Height, c.height);
    EXPECT_EQ(desc.Pool, c.pool);
    // Levels count from 0, so levelCount is the first index out of range.
    EXPECT_EQ(texture->GetLevelDesc(c.levelCount, &desc), D3DERR_INVALIDCALL);
    texture->Release();
  }
  // The injected fault makes the next CreateTexture fail although its arguments are valid. Reset
  // comes after the setting and before the call under test. EXPECT_LT accepts any failure code,
  // since failing HRESULTs are negative.
  settings::Mutable().faults = {{"CreateTexture", 0}};
  faults::Reset();
  IDirect3DTexture9* texture = nullptr;
  EXPECT_LT(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), 0);
  EXPECT_EQ(texture, nullptr);
}

// Each format goes through a whole lock, a part lock and the refused ones. Every successful lock
// must be undone before the next, as a level that is already locked refuses another.
TEST_F(ResourceTest, LockRectAddressesTexelsByPitch) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  struct Case {
    D3DFORMAT format;
    INT texelBytes;
  } formats[] = {{D3DFMT_A8R8G8B8, 4}, {D3DFMT_A4R4G4B4, 2}, {D3DFMT_A8, 1}};
  for (const Case& f : formats) {
    SCOPED_TRACE(f.format);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(140, 22, 1, 0, f.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    // Rows follow each other without padding: 140 texels give 560, 280 and 140 bytes for the three
    // formats.
    EXPECT_EQ(whole.Pitch, 140 * f.texelBytes);
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    std::memset(whole.pBits, 0, size_t(whole.Pitch) * 22);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    RECT r = {3, 2, 10, 5};
    ASSERT_EQ(texture->LockRect(0, &part, &r, 0), D3D_OK);
    EXPECT_EQ(part.Pitch, whole.Pitch);
    // A part lock points at its top left texel, with the texture's own pitch. For A8R8G8B8 that is
    // 2 * 560 + 3 * 4 = 1132 bytes in. whole.pBits serves only as an address here, its lock being
    // over.
    EXPECT_EQ(static_cast<uint8_t*>(part.pBits), static_cast<uint8_t*>(whole.pBits) + 2 * whole.Pitch + 3 * f.texelBytes);
    texture->UnlockRect(0);

    // One column too wide, one row too tall, a negative left, an empty width, and left beyond
    // right.
    const RECT bad[] = {{0, 0, 141, 22}, {0, 0, 140, 23}, {-1, 0, 4, 4}, {4, 4, 4, 8}, {5, 5, 2, 8}};
    for (const RECT& b : bad) {
      EXPECT_EQ(texture->LockRect(0, &part, &b, 0), D3DERR_INVALIDCALL);
      // part held a valid address from the lock before the loop, so null shows that a refusal
      // clears it.
      EXPECT_EQ(part.pBits, nullptr);
    }
    EXPECT_EQ(texture->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);  // not dynamic
    texture->Release();
  }
  // Default-pool textures lock only when dynamic.
  IDirect3DTexture9* texture = nullptr;
  D3DLOCKED_RECT locked;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  texture->Release();
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  // The same lock flag that the managed texture refused is accepted here because the texture was
  // created dynamic.
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
  texture->UnlockRect(0);
  settings::Mutable().faults = {{"LockRect", 0}};
  faults::Reset();
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(locked.pBits, nullptr);
  texture->Release();
}

// A size of 0 means from the offset to the end of the buffer, which must leave at least one byte:
// offset 100 is accepted, offset 480 in a buffer of 480 is not.
TEST_F(ResourceTest, BufferLockRanges) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(480, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  struct Case {
    UINT offset, size;
    DWORD flags;
    bool ok;
    // Distance of the returned address from the buffer's start; it has no meaning when ok is
    // false.
    UINT expectOffset;
  } cases[] = {
      {0, 0, 0, true, 0},                     // whole buffer
      {0, 0, D3DLOCK_DISCARD, true, 0},
      {100, 0, 0, true, 100},                 // to the end
      {0, 480, 0, true, 0},
      {400, 80, D3DLOCK_NOOVERWRITE, true, 400},
      {400, 81, 0, false, 0},                 // one byte past the end
      {480, 0, 0, false, 0},
      {481, 1, 0, false, 0},
      {0xFFFFFFF0u, 0x20, 0, false, 0},       // the sum wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
    void* whole = nullptr;
    // The start address is taken afresh for each case, so the comparison doesn't lean on an
    // address from before an earlier discarding lock. In the wrapping case 0xFFFFFFF0 + 0x20 comes
    // to 0x10 in 32 bits, which a check of the sum alone would let through.
    ASSERT_EQ(ib->Lock(0, 0, &whole, 0), D3D_OK);
    ib->Unlock();
    void* data = reinterpret_cast<void*>(1);
    HRESULT hr = ib->Lock(c.offset, c.size, &data, c.flags);
    EXPECT_EQ(hr, c.ok ? D3D_OK : D3DERR_INVALIDCALL);
    if (c.ok) {
      EXPECT_EQ(static_cast<uint8_t*>(data), static_cast<uint8_t*>(whole) + c.expectOffset);
      EXPECT_EQ(ib->Unlock(), D3D_OK);
    } else {
      EXPECT_EQ(data, nullptr);
    }
  }
  // Every successful lock was undone in the loop, so this also shows that the refused ones left
  // nothing locked.
  EXPECT_EQ(ib->Unlock(), D3DERR_INVALIDCALL);
  void* data = nullptr;
  EXPECT_EQ(vb->Lock(0, 9601, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  vb->Unlock();

  // With 2 the first Lock after Reset succeeds and the second fails. The two calls go to different
  // buffers, so the count runs across vertex and index buffers together.
  settings::Mutable().faults = {{"Lock", 2}};
  faults::Reset();
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  vb->Unlock();
  EXPECT_EQ(ib->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  vb->Release();
  ib->Release();
}

// FVF 0x144 is XYZRHW, DIFFUSE and TEX1, 16 + 4 + 8 = 28 bytes. A buffer of 27 can't hold one
// vertex and is refused, while 28 is accepted.
TEST_F(ResourceTest, BufferCreation) {
  ASSERT_NE(MakeDevice(Sized(16, 16)), nullptr);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  EXPECT_EQ(device_->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexBuffer(27, 0, 0x144, D3DPOOL_DEFAULT, &vb, nullptr), D3DERR_INVALIDCALL);
  // Dynamic usage doesn't go with the managed pool, the same rule as for textures.
  EXPECT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateIndexBuffer(24, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &ib, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateVertexBuffer(28, 0, 0x144, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  D3DVERTEXBUFFER_DESC vd;
  ASSERT_EQ(vb->GetDesc(&vd), D3D_OK);
  EXPECT_EQ(vd.Size, 28u);
  EXPECT_EQ(vd.FVF, 0x144u);
  EXPECT_EQ(vd.Type, D3DRTYPE_VERTEXBUFFER);
  vb->Release();
  ASSERT_EQ(device_->CreateIndexBuffer(24, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  D3DINDEXBUFFER_DESC id;
  ASSERT_EQ(ib->GetDesc(&id), D3D_OK);
  EXPECT_EQ(id.Format, D3DFMT_INDEX16);
  ib->Release();
  // Two faults are armed together, each matched to its own call. vb and ib still hold the
  // addresses of released buffers, so the nulls show that failed creations clear them.
  settings::Mutable().faults = {{"CreateVertexBuffer", 0}, {"CreateIndexBuffer", 0}};
  faults::Reset();
  EXPECT_LT(device_->CreateVertexBuffer(28, 0, 0x144, D3DPOOL_DEFAULT, &vb, nullptr), 0);
  EXPECT_EQ(vb, nullptr);
  EXPECT_LT(device_->CreateIndexBuffer(24, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr), 0);
  EXPECT_EQ(ib, nullptr);
}

}  // namespace
}  // namespace tw::test
