// faults: fault injection from TEXTWAYS_FAIL. An operation asks before doing its work; a listed name
// fails every call, NAME@K only its K-th call (calls are counted per name from the start of the process).
#pragma once

#include <string_view>

namespace tw::faults {

// Counts this call of `operation` and tells whether it must fail.
bool ShouldFail(std::string_view operation);

// Forgets the call counts (tests).
void Reset();

}  // namespace tw::faults
