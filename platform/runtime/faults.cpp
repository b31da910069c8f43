// faults: per-name call counters checked against the settings' fault list.
#include "runtime/faults.h"

#include <unordered_map>

#include "runtime/runtime_state.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

namespace tw::faults {
namespace {
std::unordered_map<std::string, uint32_t>& Counts() { return runtime::State().faultCalls; }
}  // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "Direct3DCreate9", "CreateDevice", "CreateDevice:D24S8", "CreateDevice:D16",
      "CreateTexture", "CreateVertexBuffer", "CreateIndexBuffer", "Lock", "LockRect",
      "BeginScene", "EndStateBlock", "D3DXCreateSprite", "D3DXCreateFontA", "D3DXCreateFontW",
      "CreateFontW", "CreateFontA", "CreateFontIndirectW", "CreateFontIndirectA", "CreateDIBSection",
      "CreateCompatibleDC", "CreateCompatibleBitmap", "CreateSolidBrush", "AddFontResourceA", "AddFontResourceW",
      "RegisterClassExW", "RegisterClassExA", "CreateWindowExW", "CreateWindowExA", "Alloc"};
  return names;
}

bool ShouldFail(std::string_view operation) {
  const auto& faults = settings::Get().faults;
  if (faults.empty() || !trace::InProgramCall()) return false;
  uint32_t call = ++Counts()[std::string(operation)];
  for (const auto& fault : faults)
    if (fault.name == operation && (fault.nth == 0 || fault.nth == call)) {
      trace::NoteOnCall("fault injected");
      return true;
    }
  return false;
}

bool ShouldFailAllocation() {
  const auto& faults = settings::Get().faults;
  if (faults.empty()) return false;
  uint32_t count = ++Counts()["Alloc"];
  for (const auto& fault : faults)
    if (fault.name == "Alloc" && (fault.nth == 0 || fault.nth == count)) {
      trace::NoteOnCall("fault injected");
      return true;
    }
  return false;
}

void Reset() { Counts().clear(); }

}  // namespace tw::faults
