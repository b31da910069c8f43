// faults: per-name call counters checked against the settings' fault list.
#include "runtime/faults.h"

#include <unordered_map>

#include "runtime/runtime_state.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

namespace tw::faults {
namespace {
// The counts live in RuntimeState, so platform::Reset clears them along with the rest of the
// layer's state.
std::unordered_map<std::string, uint32_t>& Counts() { return runtime::State().faultCalls; }
}  // namespace

const std::vector<std::string>& Names() {
  // ParseFaults checks against this list, so a new ShouldFail name must be added here before
  // TEXTWAYS_FAIL can use it.
  static const std::vector<std::string> names = {
      "Direct3DCreate9", "CreateDevice", "CreateDevice:D24S8", "CreateDevice:D16",
      "CreateTexture", "CreateVertexBuffer", "CreateIndexBuffer", "Lock", "LockRect",
      "BeginScene", "EndStateBlock", "D3DXCreateSprite", "D3DXCreateFontA", "D3DXCreateFontW",
      "CreateFontW", "CreateFontA", "CreateFontIndirectW", "CreateFontIndirectA", "CreateDIBSection",
      "CreateCompatibleDC", "CreateCompatibleBitmap", "CreateSolidBrush", "AddFontResourceA", "AddFontResourceW",
      "AddFontResourceExW",
      "RegisterClassExW", "RegisterClassExA", "CreateWindowExW", "CreateWindowExA", "Alloc"};
  return names;
}

namespace {

// Counts one call of `name` and says whether a fault of that name strikes this call.
bool Strikes(const std::string& name) {
  // A new name starts at zero, so its first call is number 1. Counting once before the loop lets
  // several faults of one name compare with the same number: with Lock@2 and Lock@4, calls 2 and 4
  // fail and call 3 passes.
  const uint32_t call = ++Counts()[name];
  for (const auto& fault : settings::Get().faults)
    if (fault.name == name && (fault.nth == 0 || fault.nth == call)) {
      trace::NoteOnCall("fault injected");
      return true;
    }
  return false;
}

}  // namespace

bool ShouldFail(std::string_view operation) {
  // Both tests come before the count, so with no faults configured nothing is counted and no
  // string is built.
  if (settings::Get().faults.empty() || !trace::InProgramCall()) return false;
  return Strikes(std::string(operation));
}

bool ShouldFailAllocation() {
  if (settings::Get().faults.empty()) return false;
  return Strikes("Alloc");
}

void Reset() { Counts().clear(); }

}  // namespace tw::faults
