// GooglePlayGameServicePlugins as the scripts see it.
#include "bridges/BridgesBinding.h"
#include "bridges/GooglePlayGameServicePlugins.h"
#include "platform/lua/Binding.h"

namespace lua = platform::lua;
using GP = GooglePlayGameServicePlugins;

namespace {
// Gives the scripts sign-in, the saved game and the restart, with Instance as the way to the
// bridge. Adapt turns a script function taking a string by value into the callback type the bridge
// stores. An empty function stays empty, because the bridge tests its callbacks before calling
// them and a wrapper around nothing would pass that test and throw.
ReadGameDataCallback Adapt(std::function<void(std::string)> fn) {
    if (!fn) return {};
    return [fn](const std::string& text) { fn(text); };
}
}  // namespace

void BindGooglePlayGameServicePlugins(lua::State& state) {
    lua::Bind<GP>(state, "GooglePlayGameServicePlugins")
        .StaticGetter("Instance", [] { return GP::Instance(); })
        .Method("SetSignInCallBack", [](GP* g, std::function<void(std::string)> c) { g->SetSignInCallBack(Adapt(c)); })
        .Method("SignIn", &GP::SignIn)
        .Method("ShowSavedGameUI", &GP::ShowSavedGameUI)
        .Method("OpenSavedGame", &GP::OpenSavedGame)
        .Method("SaveGame", [](GP* g, std::string content) { g->SaveGame(content); })
        .Method("ReadGame", [](GP* g, std::function<void(std::string)> c) { g->ReadGame(Adapt(c)); })
        .Method("Restart", &GP::Restart)
        .Property("mSavedGameFilename", &GP::mSavedGameFilename)
        .Property("mUserName", &GP::mUserName)
        .Property("hasData", &GP::hasData);
}
