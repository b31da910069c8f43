// faults: fault injection from TEXTWAYS_FAIL. An operation asks before doing its work; a listed name
// fails every call, NAME@K only its K-th call. Calls are counted per name from the start of the
// process, and only the calls program code makes (those the trace writes): a call the platform makes
// inside itself neither fails nor counts, so the trace numbers the calls a fault can hit. A call that
// fails by injection says "fault injected" on its trace line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw::faults {

// The operation names TEXTWAYS_FAIL accepts. Each is the name of the call it fails: the function's
// name, or a COM method's name without its interface ("Lock" fails vertex and index buffer locks);
// "CreateDevice:D24S8" and "CreateDevice:D16" fail CreateDevice only when it asks for that depth
// buffer; "Alloc" fails large allocations (ShouldFailAllocation).
const std::vector<std::string>& Names();

// Counts this call of `operation` and tells whether it must fail.
bool ShouldFail(std::string_view operation);

// Counts one large allocation (runtime/allocation.h) and tells whether the "Alloc" fault fails it.
// Allocations count wherever they are made, inside the platform's own calls too.
bool ShouldFailAllocation();

// Forgets the call counts (tests).
void Reset();

}  // namespace tw::faults
