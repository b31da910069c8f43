// DeviceState: every value a program can set on the device (render, texture-stage and sampler
// states, bound textures and buffers, vertex format, viewport, scissor, transforms), with the
// platform's documented defaults. Pointers here are not owned; whoever keeps a DeviceState (the
// device, a state block) holds what it points to.
#pragma once

#include <array>
#include <cstdint>

#include <d3d9.h>

namespace tw::d3d {

class Texture;
class VertexBuffer;
class IndexBuffer;

struct StreamSource {
  VertexBuffer* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
};

struct DeviceState {
  static constexpr int kRenderStates = 256;
  static constexpr int kStages = 8;
  static constexpr int kStageStates = 33;
  static constexpr int kSamplers = 16;
  static constexpr int kSamplerStates = 14;
  static constexpr int kStreams = 16;
  // Transforms kept: view, projection, world (matrix 0) and the eight texture transforms.
  static constexpr int kTransforms = 11;

  DWORD render[kRenderStates];
  DWORD stage[kStages][kStageStates];
  DWORD sampler[kSamplers][kSamplerStates];
  Texture* textures[kStages];
  StreamSource streams[kStreams];
  IndexBuffer* indices = nullptr;
  DWORD fvf = 0;
  D3DVIEWPORT9 viewport;
  RECT scissor;
  D3DMATRIX transforms[kTransforms];

  // The state of a new device: `depthBuffer` tells whether it has an automatic depth buffer
  // (D3DRS_ZENABLE starts TRUE then), the target size fixes the viewport and scissor rectangle.
  static DeviceState Defaults(bool depthBuffer, UINT targetWidth, UINT targetHeight);

  // Whether a state type is one the platform defines (setters refuse others). Tables made at
  // compile time: every Get and Set of a state asks.
  static bool IsRenderState(DWORD type) { return type < DWORD(kRenderStates) && kKnownRenderStates[type]; }
  static bool IsStageState(DWORD type) { return type < DWORD(kStageStates) && kKnownStageStates[type]; }
  static bool IsSamplerState(DWORD type) { return type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_DMAPOFFSET; }
  // Slot in `transforms`, or -1 for a transform the device does not keep.
  static int TransformSlot(D3DTRANSFORMSTATETYPE type);
  // Whether a render state belongs to vertex processing (D3DSBT_VERTEXSTATE blocks).
  static bool IsVertexRenderState(DWORD type);

 private:
  static const std::array<bool, kRenderStates> kKnownRenderStates;
  static const std::array<bool, kStageStates> kKnownStageStates;
};

}  // namespace tw::d3d
