// A texture over plain memory for the transfer tests: records its lock rectangle and flags, can
// refuse the lock, and keeps guard words after its last texel to catch writes past it.
#pragma once

#include <d3d9.h>

#include <vector>

// Texels live in one vector that starts as guard words and then gets the fill value inside each
// row's width. Code under test writes through the pointer LockRect hands out, and the test reads
// the result back with At and GuardsIntact.
class FakeTexture : public IDirect3DTexture9 {
 public:
  static constexpr DWORD kGuard = 0xDEADBEEF;
  static constexpr int kGuardWords = 64;

  // `pitch` (in texels) may exceed the width, as a driver's row padding would; the padding holds guards.
  FakeTexture(int width, int height, DWORD fill, int pitch = 0)
      : width_(width), height_(height), pitch_(pitch ? pitch : width),
        texels_(static_cast<size_t>(pitch_) * height + kGuardWords, kGuard) {
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) texels_[Index(i, j)] = fill;
  }

  DWORD At(int i, int j) const { return texels_[Index(i, j)]; }
  bool GuardsIntact() const {
    for (size_t k = 0; k < texels_.size(); ++k) {
      // A word is a texel only if it lies within pitch * height and its column is below the width.
      // With width 5 and pitch 8, word 13 is column 5 of row 1, so it is padding and must still
      // hold the guard.
      bool inside = k < static_cast<size_t>(pitch_) * height_ && static_cast<int>(k % pitch_) < width_;
      if (!inside && texels_[k] != kGuard) return false;
    }
    return true;
  }

  bool failLock = false;
  int locks = 0, unlocks = 0;
  RECT lockedRect = {};
  // Starts at a value other than 0 so that a test can tell a lock with flags 0 from no lock.
  DWORD lockFlags = 0xFFFFFFFF;

  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    // A refused lock returns before the counter and the recorded rectangle change, so a test can
    // see that nothing was locked.
    if (failLock || level != 0 || !locked) return D3DERR_INVALIDCALL;
    RECT whole = {0, 0, width_, height_};
    const RECT& r = rect ? *rect : whole;
    if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_) return D3DERR_INVALIDCALL;
    ++locks;
    lockedRect = r;
    lockFlags = flags;
    // Direct3D gives the pitch in bytes, while pitch_ counts 4-byte words.
    locked->Pitch = pitch_ * 4;
    // As in Direct3D, the pointer is to the rectangle's own top-left texel. With pitch 8, a
    // rectangle starting at (2, 1) begins at word 10.
    locked->pBits = texels_.data() + Index(r.left, r.top);
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT) override {
    ++unlocks;
    return D3D_OK;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // AddRef and Release count nothing and never delete, so the test owns the object's lifetime.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE SetLOD(DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE GetLOD() override { return 0; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) override { return D3D_OK; }

 private:
  size_t Index(int i, int j) const { return static_cast<size_t>(j) * pitch_ + i; }
  int width_, height_, pitch_;
  std::vector<DWORD> texels_;
};
