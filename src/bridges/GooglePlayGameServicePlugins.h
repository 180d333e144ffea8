// The sign-in and cloud saved-game bridge: signs the player in, keeps one saved game open ("fossildb"
// by default), writes and reads it as one text, shows the saved-game picker and restarts the app.
#pragma once

#include <functional>
#include <string>

#include "platform/services/GameServices.h"
#include "util/Singleton.h"

using ReadGameDataCallback = std::function<void(const std::string&)>;

class GooglePlayGameServicePlugins : public SingletonMono<GooglePlayGameServicePlugins> {
public:
    std::string mSavedGameFilename = "fossildb";
    std::string mUserName;
    bool hasData = false;
    platform::services::SavedGameHandle mCurrentSavedGame;
    ReadGameDataCallback loginCallback;
    ReadGameDataCallback readCallback;

    void SetSignInCallBack(ReadGameDataCallback c) { loginCallback = std::move(c); }
    void SignIn();
    void OpenSavedGame();
    void ShowSavedGameUI();
    void SaveGame(const std::string& content);
    void ReadGame(ReadGameDataCallback callback);
    void Restart();

private:
    void FetchAllSavedGames();
    bool HasOpenSavedGame() const;
    std::weak_ptr<GooglePlayGameServicePlugins> Weak();
};
