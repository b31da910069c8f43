// The same textured-quad scenes drawn by our Direct3D 9 device and by Mesa's llvmpipe through
// OpenGL on an off-screen (OSMesa) context, with Direct3D's pixel centres on the Mesa side.
// Both draw into a 640 x 480 32-bit target; Mesa's time includes glFinish, since it defers work.
// windows.h first: OpenGL's header keeps an APIENTRY that is already defined.
#include <windows.h>
#include <d3d9.h>

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "bench/peer_scene.h"

namespace {

struct TexturedVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

LRESULT CALLBACK BenchProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Our device, its texture and a vertex buffer holding the scene.
class OurPeer {
 public:
  explicit OurPeer(const peer::Scene& scene) : scene_(scene) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BenchProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"peer bench";
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, u"peer bench", u"peer bench", WS_OVERLAPPEDWINDOW, 0, 0, peer::kWidth + 16,
                              peer::kHeight + 39, nullptr, nullptr, wc.hInstance, nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = peer::kWidth;
    pp.BackBufferHeight = peer::kHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.hDeviceWindow = window_;
    if (!d3d_ || d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &pp, &device_) < 0)
      return;
    device_->CreateTexture(scene.textureWidth, scene.textureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                           &texture_, nullptr);
    D3DLOCKED_RECT locked;
    if (texture_ && texture_->LockRect(0, &locked, nullptr, 0) >= 0) {
      for (int y = 0; y < scene.textureHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    scene.texels.data() + static_cast<size_t>(y) * scene.textureWidth, scene.textureWidth * 4);
      texture_->UnlockRect(0);
    }
    std::vector<TexturedVertex> vertices;
    for (const peer::Quad& q : scene.quads) {
      // Corner order: top-left, top-right, bottom-left, bottom-right (a strip per quad; in one
      // draw the quads are triangle lists).
      TexturedVertex tl{q.x, q.y, 0, 1, q.color, q.u0, q.v0}, tr{q.x + q.w, q.y, 0, 1, q.color, q.u1, q.v0};
      TexturedVertex bl{q.x, q.y + q.h, 0, 1, q.color, q.u0, q.v1}, br{q.x + q.w, q.y + q.h, 0, 1, q.color, q.u1, q.v1};
      if (scene.oneDrawPerQuad) {
        vertices.insert(vertices.end(), {tl, tr, bl, br});
      } else {
        vertices.insert(vertices.end(), {tl, tr, bl, bl, tr, br});
      }
    }
    vertexCount_ = static_cast<UINT>(vertices.size());
    device_->CreateVertexBuffer(vertexCount_ * sizeof(TexturedVertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED,
                                &buffer_, nullptr);
    void* data = nullptr;
    if (buffer_ && buffer_->Lock(0, 0, &data, 0) >= 0) {
      std::memcpy(data, vertices.data(), vertices.size() * sizeof(TexturedVertex));
      buffer_->Unlock();
    }
  }
  ~OurPeer() {
    if (buffer_) buffer_->Release();
    if (texture_) texture_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (window_) DestroyWindow(window_);
  }
  bool Ready() const { return device_ && texture_ && buffer_; }

  void Frame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device_->BeginScene();
    device_->SetTexture(0, texture_);
    device_->SetStreamSource(0, buffer_, 0, sizeof(TexturedVertex));
    device_->SetFVF(kFvf);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    if (scene_.oneDrawPerQuad) {
      for (UINT i = 0; i < scene_.quads.size(); ++i) device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, i * 4, 2);
    } else {
      device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount_ / 3);
    }
    device_->EndScene();
  }

 private:
  const peer::Scene& scene_;
  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* buffer_ = nullptr;
  UINT vertexCount_ = 0;
};

// Mesa through legacy OpenGL on an OSMesa buffer.
class MesaPeer {
 public:
  explicit MesaPeer(const peer::Scene& scene) : scene_(scene), pixels_(peer::kWidth * peer::kHeight) {
    context_ = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
    if (!context_ || !OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, peer::kWidth, peer::kHeight))
      return;
    ready_ = true;
    glViewport(0, 0, peer::kWidth, peer::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, peer::kWidth, peer::kHeight, 0, -1, 1);
    // Direct3D 9 puts pixel centres on integer coordinates, OpenGL half a pixel further.
    glTranslatef(0.5f, 0.5f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scene.textureWidth, scene.textureHeight, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, scene.texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const peer::Quad& q : scene.quads) {
      const float c[4] = {((q.color >> 16) & 0xFF) / 255.0f, ((q.color >> 8) & 0xFF) / 255.0f,
                          (q.color & 0xFF) / 255.0f, (q.color >> 24) / 255.0f};
      auto add = [&](float x, float y, float u, float v) {
        vertices_.insert(vertices_.end(), {x, y, u, v, c[0], c[1], c[2], c[3]});
      };
      if (scene.oneDrawPerQuad) {
        add(q.x, q.y, q.u0, q.v0), add(q.x + q.w, q.y, q.u1, q.v0), add(q.x, q.y + q.h, q.u0, q.v1),
            add(q.x + q.w, q.y + q.h, q.u1, q.v1);
      } else {
        add(q.x, q.y, q.u0, q.v0), add(q.x + q.w, q.y, q.u1, q.v0), add(q.x, q.y + q.h, q.u0, q.v1);
        add(q.x, q.y + q.h, q.u0, q.v1), add(q.x + q.w, q.y, q.u1, q.v0), add(q.x + q.w, q.y + q.h, q.u1, q.v1);
      }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 8 * sizeof(float), vertices_.data());
    glTexCoordPointer(2, GL_FLOAT, 8 * sizeof(float), vertices_.data() + 2);
    glColorPointer(4, GL_FLOAT, 8 * sizeof(float), vertices_.data() + 4);
  }
  ~MesaPeer() {
    if (context_) OSMesaDestroyContext(context_);
  }
  bool Ready() const { return ready_; }
  // Pixels that are not the clear colour: proof that Mesa drew the scene.
  long Drawn() const {
    long n = 0;
    for (uint32_t p : pixels_) n += (p & 0x00FFFFFF) != 0x000000FF;
    return n;
  }

  void Frame() {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scene_.oneDrawPerQuad) {
      for (GLint i = 0; i < static_cast<GLint>(scene_.quads.size()); ++i) glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
    } else {
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 8));
    }
    glFinish();
  }

 private:
  const peer::Scene& scene_;
  std::vector<uint32_t> pixels_;
  std::vector<float> vertices_;
  OSMesaContext context_ = nullptr;
  GLuint texture_ = 0;
  bool ready_ = false;
};

template <typename Peer>
void RunScene(benchmark::State& state, const peer::Scene& scene) {
  Peer peer(scene);
  if (!peer.Ready()) {
    state.SkipWithError("peer not available");
    return;
  }
  for (auto _ : state) peer.Frame();
  if constexpr (std::is_same_v<Peer, MesaPeer>) {
    if (peer.Drawn() == 0) state.SkipWithError("Mesa drew nothing");
  }
  state.counters["quads"] = static_cast<double>(scene.quads.size());
}

const peer::Scene& Thousand() {
  static const peer::Scene scene = peer::ThousandQuads();
  return scene;
}
const peer::Scene& Grid() {
  static const peer::Scene scene = peer::GlyphGrid();
  return scene;
}

void BM_Ours_ThousandQuads(benchmark::State& s) { RunScene<OurPeer>(s, Thousand()); }
void BM_Mesa_ThousandQuads(benchmark::State& s) { RunScene<MesaPeer>(s, Thousand()); }
void BM_Ours_GlyphGrid(benchmark::State& s) { RunScene<OurPeer>(s, Grid()); }
void BM_Mesa_GlyphGrid(benchmark::State& s) { RunScene<MesaPeer>(s, Grid()); }

BENCHMARK(BM_Ours_ThousandQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mesa_ThousandQuads)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Ours_GlyphGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mesa_GlyphGrid)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
