// Fill rate of the software rasterizer against memcpy of the same bytes in the same run.
//
// Each fill benchmark reports `vs_memcpy`: its bytes written per second over memcpy's, in wall time
// (goals: opaque point-sampled textured fill at least 0.3, alpha-blended at least 0.15), and
// `vs_memcpy_cpu`, the same in CPU time (this process's, all threads: a large primitive is shaded
// on several). The target is 640 x 480 tiled with 256 x 256 quads (or one such quad), texels one
// to one.
// Time: the Time column is wall time, the CPU column process CPU time (MeasureProcessCPUTime);
// ns_per_cell (the glyph cells, one thread) is CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_clock.h"
#include "d3d9/raster/rasterizer.h"
#include "d3d9/raster/row_bands.h"
#include "d3d9/raster/shade_rows.h"

namespace {

using namespace tw::d3d::raster;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;

// Source and destination of a copy in one allocation, the destination after the source and not
// on the same 4 KiB offset (some placements of two separate blocks make the copy many times
// slower, which would flatter every ratio).
struct CopyBuffers {
  std::vector<uint8_t> storage;
  uint8_t *src, *dst;
  explicit CopyBuffers(size_t bytes) : storage(2 * bytes + 4096 + 64, 0x5A) {
    src = storage.data();
    dst = storage.data() + bytes + 4096 + 64;
  }
};

// memcpy bytes per second for a buffer of `bytes`, the best of several timed rounds.
double MemcpyRate(size_t bytes) {
  static std::vector<std::pair<size_t, double>> known;
  for (auto& [size, rate] : known)
    if (size == bytes) return rate;
  CopyBuffers b(bytes);
  double best = 0;
  for (int round = 0; round < 20; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < 10; ++i) {
      std::memcpy(b.dst, b.src, bytes);
      benchmark::DoNotOptimize(b.dst);
      benchmark::ClobberMemory();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::max(best, 10.0 * double(bytes) / seconds);
  }
  known.push_back({bytes, best});
  return best;
}

struct Scene {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF000080);
  std::vector<uint32_t> texels;
  TextureLevel level;
  std::vector<uint16_t> coverage;  // A4R4G4B4 white with 4-bit coverage, as the text atlas holds
  TextureLevel coverageLevel;
  std::vector<uint16_t> depth = std::vector<uint16_t>(size_t(kWidth) * kHeight, 0xFFFF);
  DepthBuffer depthBuffer{depth.data(), kWidth, kHeight, kWidth * 2, DepthFormat::D16};
  Rasterizer rasterizer;

  Scene() {
    for (uint32_t i = 0; i < 256 * 256; ++i) texels.push_back((i * 2654435761u) | 0x80000000u);
    level = TextureLevel{reinterpret_cast<const uint8_t*>(texels.data()), 256, 256, 256 * 4, TexelFormat::A8R8G8B8};
    for (uint32_t i = 0; i < 256 * 256; ++i) coverage.push_back(uint16_t((i * 7 % 16) << 12 | 0x0FFF));
    coverageLevel = TextureLevel{reinterpret_cast<const uint8_t*>(coverage.data()), 256, 256, 256 * 2, TexelFormat::A4R4G4B4};
    rasterizer.SetTarget(RenderTarget{pixels.data(), kWidth, kHeight, kWidth, true}, &depthBuffer);
    rasterizer.SetViewport(Rect{0, 0, kWidth, kHeight});
  }
};

// Two triangles, (x, y) to (x + w, y + h) with the whole texture, clockwise as the programs draw.
std::vector<Vertex> Quad(float x, float y, float w, float h, uint32_t diffuse) {
  Vertex tl{x, y, 0.5f, 1, diffuse, 0, 0, 0}, tr{x + w, y, 0.5f, 1, diffuse, 0, 1, 0};
  Vertex bl{x, y + h, 0.5f, 1, diffuse, 0, 0, 1}, br{x + w, y + h, 0.5f, 1, diffuse, 0, 1, 1};
  return {tl, br, bl, tl, tr, br};
}

// 256 x 256 quads tiling the whole target (clipped at its right and bottom).
std::vector<Vertex> Tiles(uint32_t diffuse) {
  std::vector<Vertex> v;
  for (int y = 0; y < kHeight; y += 256)
    for (int x = 0; x < kWidth; x += 256) {
      auto q = Quad(float(x), float(y), 256, 256, diffuse);
      v.insert(v.end(), q.begin(), q.end());
    }
  return v;
}

enum class Mode { Opaque, Blended, OpaqueX8Target, BlendedModulated, AtlasText, Flat, Gouraud, General };

void Fill(benchmark::State& state, Mode mode, bool fullTarget) {
  Scene scene;
  PipelineState s;  // stage 0: texture modulated by diffuse
  s.textures[0] = &scene.level;
  if (mode == Mode::OpaqueX8Target)  // alpha forced to 255 on every store
    scene.rasterizer.SetTarget(RenderTarget{scene.pixels.data(), kWidth, kHeight, kWidth, false}, nullptr);
  if (mode == Mode::Blended || mode == Mode::BlendedModulated) {
    s.blend = true;
    s.srcBlend = Blend::SrcAlpha;
    s.dstBlend = Blend::InvSrcAlpha;
  }
  if (mode == Mode::Flat || mode == Mode::Gouraud) s.textures[0] = nullptr;
  if (mode == Mode::AtlasText) {  // modulated colour and alpha, alpha test, blend
    s.textures[0] = &scene.coverageLevel;
    s.stages[0].colorArg2 = s.stages[0].alphaArg2 = TextureArg::Diffuse;
    s.stages[0].alphaOp = TextureOp::Modulate;
    s.alphaTest = true;
    s.alphaFunc = CompareFunc::GreaterEqual;
    s.alphaRef = 8;
    s.blend = true;
    s.srcBlend = Blend::SrcAlpha;
    s.dstBlend = Blend::InvSrcAlpha;
  }
  if (mode == Mode::General) {
    s.zEnable = true;
    s.zFunc = CompareFunc::Always;
  }
  scene.rasterizer.SetState(s);
  const uint32_t diffuse = mode == Mode::BlendedModulated || mode == Mode::AtlasText ? 0xC0FFE0A0 : 0xFFFFFFFF;
  std::vector<Vertex> v = fullTarget ? Tiles(diffuse) : Quad(50, 50, 256, 256, diffuse);
  if (mode == Mode::Gouraud)  // corners of different colours, not one plane: two triangles each
    for (size_t i = 0; i < v.size(); ++i) v[i].diffuse = 0xFF000000u | uint32_t(0x4080C0u * (i % 4 + 1));
  const uint64_t before = scene.rasterizer.PixelsWritten();
  double seconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const double cpu = bench::ProcessCpuSeconds();
    scene.rasterizer.Draw(Topology::TriangleList, v.data(), int(v.size()));
    benchmark::ClobberMemory();
    cpuSeconds += bench::ProcessCpuSeconds() - cpu;
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const uint64_t pixels = scene.rasterizer.PixelsWritten() - before;
  const size_t frameBytes = (fullTarget ? size_t(kWidth) * kHeight : 256u * 256u) * 4;
  state.SetBytesProcessed(int64_t(pixels * 4));
  state.counters["vs_memcpy"] = (double(pixels) * 4 / seconds) / MemcpyRate(frameBytes);
  state.counters["vs_memcpy_cpu"] = (double(pixels) * 4 / cpuSeconds) / (double(frameBytes) / bench::Memcpy(frameBytes).cpu);
}

// One quad over the whole of a w x h target, in four states off the demos' paths: Gouraud shaded
// (corners of four colours, not one plane), depth tested and written (LessEqual on D24S8, the
// texture modulated), a 256 x 256 texture magnified over the target with the linear filter, and
// a target-sized texture blended SrcAlpha / InvSrcAlpha. Goal: each at least 0.3 of memcpy.
enum class Full { Gouraud, Depth, Linear, Blended };

void FullScreen(benchmark::State& state, Full kind, int w, int h) {
  std::vector<uint32_t> target(size_t(w) * h, 0xFF000080);
  std::vector<uint32_t> depth(size_t(w) * h, 0xFFFFFF00);
  DepthBuffer depthBuffer{depth.data(), w, h, w * 4, DepthFormat::D24S8};
  const int tw = kind == Full::Linear ? 256 : w, th = kind == Full::Linear ? 256 : h;
  std::vector<uint32_t> texels(size_t(tw) * th);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = (uint32_t(i) * 2654435761u) | 0x80000000u;
  const TextureLevel level{reinterpret_cast<const uint8_t*>(texels.data()), tw, th, tw * 4, TexelFormat::A8R8G8B8};
  Rasterizer rasterizer;
  rasterizer.SetTarget(RenderTarget{target.data(), w, h, w, true}, &depthBuffer);
  rasterizer.SetViewport(Rect{0, 0, w, h});
  PipelineState s;
  s.textures[0] = &level;
  s.samplers[0].addressU = s.samplers[0].addressV = TextureAddress::Clamp;
  if (kind == Full::Gouraud) s.textures[0] = nullptr;
  if (kind == Full::Depth) s.zEnable = true;  // LessEqual, written: the same z passes every frame
  if (kind == Full::Linear) s.samplers[0].minFilter = s.samplers[0].magFilter = TextureFilter::Linear;
  if (kind == Full::Blended) {
    s.blend = true;
    s.srcBlend = Blend::SrcAlpha;
    s.dstBlend = Blend::InvSrcAlpha;
  }
  rasterizer.SetState(s);
  std::vector<Vertex> v = Quad(0, 0, float(w), float(h), 0xFFFFFFFF);
  if (kind == Full::Gouraud)
    for (size_t i = 0; i < v.size(); ++i) v[i].diffuse = 0xFF000000u | uint32_t(0x4080C0u * (i % 4 + 1));
  const uint64_t before = rasterizer.PixelsWritten(), generalBefore = rasterizer.PixelsDrawn(Plan::General);
  double seconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const double cpu = bench::ProcessCpuSeconds();
    rasterizer.Draw(Topology::TriangleList, v.data(), int(v.size()));
    benchmark::ClobberMemory();
    cpuSeconds += bench::ProcessCpuSeconds() - cpu;
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const uint64_t pixels = rasterizer.PixelsWritten() - before;
  const size_t frameBytes = size_t(w) * h * 4;
  state.SetBytesProcessed(int64_t(pixels * 4));
  state.counters["vs_memcpy"] = (double(pixels) * 4 / seconds) / MemcpyRate(frameBytes);
  state.counters["vs_memcpy_cpu"] = (double(pixels) * 4 / cpuSeconds) / (double(frameBytes) / bench::Memcpy(frameBytes).cpu);
  state.counters["threads"] = double(RasterThreads());
  state.counters["general_share"] = double(rasterizer.PixelsDrawn(Plan::General) - generalBefore) / double(pixels);
}

void BM_Memcpy(benchmark::State& state, size_t bytes) {
  CopyBuffers b(bytes);
  for (auto _ : state) {
    std::memcpy(b.dst, b.src, bytes);
    benchmark::DoNotOptimize(b.dst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Glyph cells 13 pixels wide and 16 high (each row a block of eight and a last block of five)
// from an A4R4G4B4 atlas of inked texels, modulated, alpha-tested and blended over a 640 x 480
// target: each row's last block stored through a lane mask, or read and written back whole.
void BM_GlyphCellRows(benchmark::State& state, bool wholeLastBlock) {
  std::vector<uint16_t> atlas(256 * 256);
  uint32_t seed = 1;
  for (uint16_t& t : atlas) {
    seed = seed * 1664525u + 1013904223u;
    t = uint16_t(seed >> 16) | 0x1000;  // no texel fully clear: every block is shaded
  }
  std::vector<uint32_t> target(size_t(kWidth) * kHeight, 0xFF0000FF);
  const ShadeRow16Fn rows = ChooseShadeRowA4R4G4B4(true, true, true);
  RowShade shade;
  shade.modulate = 0xFFFF00FF;
  shade.alphaLo = 1;
  shade.wholeLastBlock = wholeLastBlock;
  constexpr int kCells = 1000, kCellWidth = 13, kCellHeight = 16;
  for (auto _ : state) {
    for (int g = 0; g < kCells; ++g) {
      const int x = 20 + (g % 50) * 12, y = 20 + (g / 50) * 22;
      const uint16_t* texels = atlas.data() + (g % 16) * 16 + (g / 16 % 16) * 16 * 256;
      benchmark::DoNotOptimize(rows(texels, 256, target.data() + y * kWidth + x, kWidth, kCellWidth, kCellHeight, shade));
    }
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_cell"] =
      benchmark::Counter(double(kCells), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_Memcpy, target_640x480, size_t(kWidth) * kHeight * 4)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Memcpy, quad_256x256, size_t(256) * 256 * 4)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, opaque_textured_640x480, Mode::Opaque, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, blended_textured_640x480, Mode::Blended, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, opaque_textured_quad_256, Mode::Opaque, false)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, blended_textured_quad_256, Mode::Blended, false)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, opaque_textured_x8_target_640x480, Mode::OpaqueX8Target, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, blended_modulated_640x480, Mode::BlendedModulated, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, atlas_text_state_640x480, Mode::AtlasText, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, flat_colour_640x480, Mode::Flat, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, gouraud_640x480, Mode::Gouraud, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fill, general_path_depth_640x480, Mode::General, true)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Memcpy, target_1920x1080, size_t(1920) * 1080 * 4)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, gouraud_640x480, Full::Gouraud, 640, 480)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, depth_640x480, Full::Depth, 640, 480)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, linear_640x480, Full::Linear, 640, 480)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, blended_640x480, Full::Blended, 640, 480)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, gouraud_1920x1080, Full::Gouraud, 1920, 1080)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, depth_1920x1080, Full::Depth, 1920, 1080)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, linear_1920x1080, Full::Linear, 1920, 1080)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreen, blended_1920x1080, Full::Blended, 1920, 1080)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_GlyphCellRows, masked_last_block, false)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_GlyphCellRows, whole_last_block, true)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
