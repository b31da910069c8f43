// The host in force: the one the settings choose, unless a test installed its own.
#include "host/host.h"

#include "host/headless_host.h"
#include "host/host_state.h"
#include "host/sdl_host.h"
#include "runtime/settings.h"

namespace tw::host {
namespace {
std::unique_ptr<Host>& Slot() { return State().current; }
}  // namespace

Host& Current() {
  std::unique_ptr<Host>& host = Slot();
  if (!host) {
    if (settings::Get().host == settings::HostKind::Window)
      host = std::make_unique<SdlHost>();
    else
      host = std::make_unique<HeadlessHost>();
    user::SetInputSource(host.get());
  }
  return *host;
}

void SetCurrent(std::unique_ptr<Host> host) {
  Slot() = std::move(host);
  user::SetInputSource(Slot().get());
}

}  // namespace tw::host
