/*
 * Creates the user layer's single state object on first use and returns it to its starting values
 * on a platform reset.
 */
#include "user/user_state.h"

#include "runtime/platform_reset.h"

namespace tw::user {
namespace {

void Reset() {
  // `layout` stays installed, since the constructor runs only once.
  UserState& state = State();
  state.windows.Reset();
  state.classes.Reset();
  state.input = nullptr;
  state.cursor = nullptr;
  state.lastError = 0;
  state.moduleNamed = state.arrowNamed = false;
}

}  // namespace

UserState::UserState() { display::SetWindowLayout(&layout); }

UserState& State() {
  static UserState* state = [] {
    platform::OnReset(platform::Layer::User, Reset);
    return new UserState;
  }();
  return *state;
}

}  // namespace tw::user
