// Publishes networking to scripts: Host.Net.NetManager, Net.LoginAuthReq, Net.LoginAuthResp and the
// Net.NetWorkState enumeration.
#pragma once

namespace platform::lua {
class State;
}

namespace Net {

void BindNetManager(platform::lua::State& state);

}  // namespace Net
