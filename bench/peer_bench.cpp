// The same textured-quad scenes drawn by our Direct3D 9 device and by Mesa's llvmpipe through
// OpenGL on an off-screen (OSMesa) context, with Direct3D's pixel centres on the Mesa side.
// Both draw into the scene's 32-bit target (640 x 480 unless it says otherwise) and clear it (and
// the depth buffer, when there is one) every frame; Mesa's time includes glFinish, since it defers
// work. Each result states its threads: ours RasterThreads(), llvmpipe's LP_NUM_THREADS or, unset,
// the processor count it uses by default.
// Time: both peers draw on several threads, so the Time column is wall time (UseRealTime) and the
// CPU column this process's CPU time, all threads (MeasureProcessCPUTime). Our full-screen scenes
// also report a frame against a memcpy of the target's bytes in this process: x_memcpy_cpu, CPU
// time over CPU time (the goal's figure: a worker spinning while it waits shows there), and
// x_memcpy_wall, wall time over wall time; and their cost a pixel, ns_per_pixel_cpu and _wall
// (the blended quad also at 2560 x 1440 and 3840 x 2160, ours alone).
// windows.h first: OpenGL's header keeps an APIENTRY that is already defined.
#include <windows.h>
#include <d3d9.h>

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/peer_scene.h"
#include "d3d9/raster/row_bands.h"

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
    window_ = CreateWindowExW(0, u"peer bench", u"peer bench", WS_OVERLAPPEDWINDOW, 0, 0, scene.width + 16,
                              scene.height + 39, nullptr, nullptr, wc.hInstance, nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = scene.width;
    pp.BackBufferHeight = scene.height;
    pp.EnableAutoDepthStencil = scene.depth;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.hDeviceWindow = window_;
    if (!d3d_ || d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &pp, &device_) < 0)
      return;
    if (scene.texels.empty()) textured_ = false;
    else device_->CreateTexture(scene.textureWidth, scene.textureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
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
      const DWORD c[4] = {scene.gouraud ? scene.cornerColors[0] : q.color, scene.gouraud ? scene.cornerColors[1] : q.color,
                          scene.gouraud ? scene.cornerColors[2] : q.color, scene.gouraud ? scene.cornerColors[3] : q.color};
      // Corner order: top-left, top-right, bottom-left, bottom-right (a strip per quad; in one
      // draw the quads are triangle lists).
      TexturedVertex tl{q.x, q.y, 0.5f, 1, c[0], q.u0, q.v0}, tr{q.x + q.w, q.y, 0.5f, 1, c[1], q.u1, q.v0};
      TexturedVertex bl{q.x, q.y + q.h, 0.5f, 1, c[2], q.u0, q.v1}, br{q.x + q.w, q.y + q.h, 0.5f, 1, c[3], q.u1, q.v1};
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
  bool Ready() const { return device_ && (texture_ || !textured_) && buffer_; }

  void Frame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | (scene_.depth ? D3DCLEAR_ZBUFFER : 0), 0xFF0000FF, 1.0f, 0);
    device_->BeginScene();
    device_->SetTexture(0, texture_);
    device_->SetStreamSource(0, buffer_, 0, sizeof(TexturedVertex));
    device_->SetFVF(kFvf);
    device_->SetRenderState(D3DRS_ZENABLE, scene_.depth ? D3DZB_TRUE : D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, scene_.blend ? TRUE : FALSE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const DWORD filter = scene_.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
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
  bool textured_ = true;
};

// Mesa through legacy OpenGL on an OSMesa buffer.
class MesaPeer {
 public:
  static constexpr int kStride = 9;  // x y z u v r g b a
  explicit MesaPeer(const peer::Scene& scene) : scene_(scene), pixels_(size_t(scene.width) * scene.height) {
    context_ = OSMesaCreateContextExt(OSMESA_BGRA, scene.depth ? 24 : 0, 0, 0, nullptr);
    if (!context_ || !OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, scene.width, scene.height))
      return;
    ready_ = true;
    glViewport(0, 0, scene.width, scene.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, scene.width, scene.height, 0, 0, -1);  // z 0 near, 1 far, as Direct3D
    // Direct3D 9 puts pixel centres on integer coordinates, OpenGL half a pixel further.
    glTranslatef(0.5f, 0.5f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!scene.texels.empty()) {
      glGenTextures(1, &texture_);
      glBindTexture(GL_TEXTURE_2D, texture_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scene.textureWidth, scene.textureHeight, 0, GL_BGRA,
                   GL_UNSIGNED_BYTE, scene.texels.data());
      const GLint filter = scene.linear ? GL_LINEAR : GL_NEAREST;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glEnable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    if (scene.blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (scene.depth) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    }
    glShadeModel(GL_SMOOTH);
    for (const peer::Quad& q : scene.quads) {
      auto add = [&](float x, float y, float u, float v, uint32_t color) {
        vertices_.insert(vertices_.end(), {x, y, 0.5f, u, v, ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                                           (color & 0xFF) / 255.0f, (color >> 24) / 255.0f});
      };
      const uint32_t* c = scene.gouraud ? scene.cornerColors : nullptr;
      const uint32_t tl = c ? c[0] : q.color, tr = c ? c[1] : q.color, bl = c ? c[2] : q.color, br = c ? c[3] : q.color;
      if (scene.oneDrawPerQuad) {
        add(q.x, q.y, q.u0, q.v0, tl), add(q.x + q.w, q.y, q.u1, q.v0, tr), add(q.x, q.y + q.h, q.u0, q.v1, bl),
            add(q.x + q.w, q.y + q.h, q.u1, q.v1, br);
      } else {
        add(q.x, q.y, q.u0, q.v0, tl), add(q.x + q.w, q.y, q.u1, q.v0, tr), add(q.x, q.y + q.h, q.u0, q.v1, bl);
        add(q.x, q.y + q.h, q.u0, q.v1, bl), add(q.x + q.w, q.y, q.u1, q.v0, tr), add(q.x + q.w, q.y + q.h, q.u1, q.v1, br);
      }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride * sizeof(float), vertices_.data());
    if (!scene.texels.empty()) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, kStride * sizeof(float), vertices_.data() + 3);
    }
    glColorPointer(4, GL_FLOAT, kStride * sizeof(float), vertices_.data() + 5);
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
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | (scene_.depth ? GL_DEPTH_BUFFER_BIT : 0));
    if (scene_.oneDrawPerQuad) {
      for (GLint i = 0; i < static_cast<GLint>(scene_.quads.size()); ++i) glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
    } else {
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kStride));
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

using bench::CopyCost;
using bench::Memcpy;
using bench::ProcessCpuSeconds;
using bench::WallSeconds;

template <typename Peer>
void RunScene(benchmark::State& state, const peer::Scene& scene, bool againstMemcpy = false) {
  Peer peer(scene);
  if (!peer.Ready()) {
    state.SkipWithError("peer not available");
    return;
  }
  const double cpu = ProcessCpuSeconds(), wall = WallSeconds();
  for (auto _ : state) peer.Frame();
  if (againstMemcpy && state.iterations() > 0) {
    const double frames = double(state.iterations());
    const double frameCpu = (ProcessCpuSeconds() - cpu) / frames, frameWall = (WallSeconds() - wall) / frames;
    const CopyCost copy = Memcpy(size_t(scene.width) * size_t(scene.height) * 4);
    state.counters["x_memcpy_cpu"] = frameCpu / copy.cpu;
    state.counters["x_memcpy_wall"] = frameWall / copy.wall;
    const double pixels = double(scene.width) * double(scene.height);
    state.counters["ns_per_pixel_cpu"] = frameCpu * 1e9 / pixels;
    state.counters["ns_per_pixel_wall"] = frameWall * 1e9 / pixels;
  }
  if constexpr (std::is_same_v<Peer, MesaPeer>) {
    if (peer.Drawn() == 0) state.SkipWithError("Mesa drew nothing");
  }
  state.counters["quads"] = static_cast<double>(scene.quads.size());
  if constexpr (std::is_same_v<Peer, MesaPeer>) {
    const char* env = std::getenv("LP_NUM_THREADS");
    state.counters["threads"] = env ? std::atoi(env) : double(std::thread::hardware_concurrency());
  } else {
    state.counters["threads"] = tw::d3d::raster::RasterThreads();
  }
}

template <typename Peer>
void RunFullScreen(benchmark::State& state, peer::FullScreen kind, int width, int height) {
  const peer::Scene scene = peer::FullScreenQuad(kind, width, height);
  RunScene<Peer>(state, scene, std::is_same_v<Peer, OurPeer>);
}
void OursFullScreen(benchmark::State& s, peer::FullScreen kind, int w, int h) { RunFullScreen<OurPeer>(s, kind, w, h); }
void MesaFullScreen(benchmark::State& s, peer::FullScreen kind, int w, int h) { RunFullScreen<MesaPeer>(s, kind, w, h); }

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

BENCHMARK(BM_Ours_ThousandQuads)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Mesa_ThousandQuads)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Ours_GlyphGrid)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Mesa_GlyphGrid)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

#define TW_FULL_SCREEN(name, kind, w, h)                                                                  \
  BENCHMARK_CAPTURE(OursFullScreen, name##_##w##x##h, peer::FullScreen::kind, w, h)         \
      ->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();                             \
  BENCHMARK_CAPTURE(MesaFullScreen, name##_##w##x##h, peer::FullScreen::kind, w, h)        \
      ->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
TW_FULL_SCREEN(Gouraud, Gouraud, 640, 480)
TW_FULL_SCREEN(Depth, Depth, 640, 480)
TW_FULL_SCREEN(Linear, Linear, 640, 480)
TW_FULL_SCREEN(Blended, Blended, 640, 480)
TW_FULL_SCREEN(Gouraud, Gouraud, 1920, 1080)
TW_FULL_SCREEN(Depth, Depth, 1920, 1080)
TW_FULL_SCREEN(Linear, Linear, 1920, 1080)
TW_FULL_SCREEN(Blended, Blended, 1920, 1080)
#undef TW_FULL_SCREEN
// Ours alone at the larger sizes: its cost a pixel against 640 x 480's.
BENCHMARK_CAPTURE(OursFullScreen, Blended_2560x1440, peer::FullScreen::Blended, 2560, 1440)
    ->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(OursFullScreen, Blended_3840x2160, peer::FullScreen::Blended, 3840, 2160)
    ->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
