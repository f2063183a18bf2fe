// NetworkMagnager: the race controller: the connection to the race service, room
// membership, the game's remote calls between the two devices, the race start and end,
// and the live picture's sync objects.
//
// Sections: fields · service and rooms · remote calls · race start and end · live picture.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "platform/core/Component.hpp"
#include "platform/net/RaceClient.hpp"
#include "platform/render/RenderTexture.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

namespace vel {

class Camera;
class Image;

class MessageFindOpponent;
class SendViewEnemyNew;

class NetworkMagnager : public vel::Behaviour<NetworkMagnager> {
  public:
    NetworkMagnager();
    NetworkMagnager(const NetworkMagnager& other);
    ~NetworkMagnager() override;

    // ---- fields ----
    vel::GameObject* messageFindBox = nullptr;  // the quick-match dialog
    // Templates of the two sync objects; only their names travel. Made here when unset.
    vel::GameObject* tranSyncServer = nullptr;
    vel::GameObject* tranSyncClient = nullptr;
    vel::Image* imageShowLive = nullptr;   // the opponent's live picture
    vel::Camera* cameraRender = nullptr;   // draws the own view for the live picture
    vel::GameObject* syncWrite = nullptr;  // the own (sending) sync object of this race
    vel::GameObject* syncRead = nullptr;   // the opponent's (receiving) one
    TexturePtr receiveImage;               // the opponent's avatar
    std::string gameVersion = "v1.0";

    // The scene's race controller (Modules::networkManager), or null.
    [[nodiscard]] static NetworkMagnager* Current();
    // The menu's online button: opens the quick-match dialog and starts the match (the
    // menu plays the button sound).
    static void ButtonOnlineClick();

    // ---- service and rooms ----
    [[nodiscard]] vel::net::RaceClient& client() { return *client_; }
    // Connects when not connected (or connecting) and a service address is set.
    bool ConnectService();
    // The quick-match dialog, when the scene has one.
    [[nodiscard]] MessageFindOpponent* findOpponent() const;
    // Room requests; `quickMatch` tells whose request it is (the quick-match dialog's or
    // the room dialog's), so a closed quick-match dialog can drop what it asked for.
    bool RequestJoinRandom(bool quickMatch);
    bool RequestCreateRoom(const std::string& name, bool quickMatch);
    bool RequestJoinRoom(const std::string& name);

    // ---- remote calls ----
    // Runs the handler named `name`; unknown names are logged and dropped.
    void HandleCall(const std::string& name, std::span<const std::uint8_t> arg);
    void AskJoinRoom(const std::string& namePlayer);
    void SendJoinRoom(const std::string& names);
    void SendSyncAvatar(std::span<const std::uint8_t> jpeg);
    void SendNullAvatar();
    void SendKickPlayer(const std::string& namePlayer);
    void SendSyncServer();
    void SendSyncClient();
    void SendStartGame();

    // ---- race start and end ----
    // Tells the opponent this device's avatar (or that there is none).
    void SyncAvatar();
    // Master only: closes the room, sets up the live picture and starts both devices.
    void StartGame();
    // Master only: removes the second player.
    void KickPlayer();
    // Leaves the room when in one (the close buttons, a crash during a race).
    void CancelRoom();
    // This device left its room or lost the service: clears the race and its dialogs.
    void ResetRoom();

    // ---- live picture ----
    // The camera that draws the own view into the live picture (off until a race).
    void UseCamera(vel::Camera* camera);
    [[nodiscard]] SendViewEnemyNew* writer() const;
    [[nodiscard]] SendViewEnemyNew* reader() const;
    // Frames this device put on the stream (the tests and the dump read it).
    [[nodiscard]] int framesSent() const { return framesSent_; }
    // The round trip the live picture is gated on; the race client's ping unless set.
    std::function<int()> pingSource;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    void WireCallbacks();
    void OnCreatedRoom();
    void OnJoinedRoom();
    void OnLeftRoom();
    void OnOtherPlayerDisconnected(const vel::net::RacePlayer& player);
    void OnDisconnected(const std::string& reason);
    void OnJoinRandomFailed();
    void OnObjectCreated(const vel::net::RaceObject& object);
    void OnObjectDestroyed(const vel::net::RaceObject& object);
    void OnStreamFrame(const vel::net::RaceObject& object, std::span<const std::uint8_t> frame);
    // The own copy of `templ` arrived: it becomes syncWrite and starts sending.
    void BindWriter(vel::GameObject* copy);
    void BindReader(vel::GameObject* copy);
    [[nodiscard]] vel::GameObject* LocalCopy(const std::string& name) const;
    [[nodiscard]] int Ping() const;
    bool Call(vel::net::RaceCallTarget target, const std::string& name,
              const std::string& arg = {});
    void DropSyncObjects();

    std::unique_ptr<vel::net::RaceClient> client_;
    std::unique_ptr<vel::GameObject> ownServerTemplate_, ownClientTemplate_;
    vel::RenderTexturePtr liveTexture_;
    std::map<std::uint32_t, vel::GameObject*> copies_;  // race object id -> scene copy
    std::uint32_t writeObjectId_ = 0;
    bool startRequested_ = false;     // master: StartGame ran for this room
    bool quickMatchRequest_ = false;  // the pending or current room came from quick match
    std::string kickedName_;          // the player this master just removed
    int framesSent_ = 0;
    bool startRan_ = false;  // from then on the client is polled while this is in play
};

}  // namespace vel
