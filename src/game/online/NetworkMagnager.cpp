// NetworkMagnager: connection, room callbacks, the remote-call protocol, race start and end.
#include "game/online/NetworkMagnager.hpp"

#include "game/online/MessageFindOpponent.hpp"
#include "game/online/MessageNetwork.hpp"
#include "game/online/MessageRoom.hpp"
#include "game/online/RaceHooks.hpp"
#include "game/online/RunEffectViewEnemy.hpp"
#include "game/online/SendViewEnemyNew.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/net/Jpeg.hpp"
#include "platform/net/RaceClients.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Sprite.hpp"

#include <charconv>
#include <cstring>

namespace vel {
namespace {

// Runs one player's side of a two-player race: the service connection, the room, the name list,
// the avatars and the opponent's live picture. Client events arrive through the callbacks set in
// WireCallbacks, and calls from the other device are dispatched by name in HandleCall. The start
// is a handshake: the master creates its picture object, the joiner binds it and creates its own,
// and the master then tells both to start. Leaving and losing the connection both end in
// ResetRoom. Names, the opponent's avatar and the race flag startViewOnline are shared through
// Modules.
constexpr const char* kArea = "Race";
constexpr size_t kRoomMembers = 2;  // a race is two players: the master and one joiner
using vel::net::RaceCallTarget;

std::string BytesText(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// "host:port" of the settings; false when it is empty or malformed.
bool ParseAddress(const std::string& address, std::string& host, std::uint16_t& port) {
    // The last colon splits the address, so a host may contain colons itself: "::1:7000" gives
    // "::1" and 7000. The host is written before the port is checked, so use it only when the
    // result is true.
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = address.substr(0, colon);
    const char* first = address.data() + colon + 1;
    const char* last = address.data() + address.size();
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole rest must be a number: "7000x" stops before the end, an empty port fails to parse,
    // and 70000 parses but exceeds 65535.
    if (ec != std::errc() || end != last || value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// A texture's pixels (RGBA, rows bottom first) as RGB rows top first, for the encoder.
std::vector<std::uint8_t> TopFirstRgb(const vel::Texture& t) {
    const int w = t.width(), h = t.height();
    std::vector<std::uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    const auto& px = t.pixels();
    // A pixel buffer too short for the size gives an empty result, which SyncAvatar treats as no
    // picture. Otherwise rows swap ends, so with a height of 2 row 0 lands in row 1, and copying 3
    // of 4 bytes drops alpha.
    if (px.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3],
                        &px[(static_cast<size_t>(y) * w + x) * 4], 3);
    return rgb;
}

void Hide(vel::GameObject* g) {
    if (g && g->activeSelf()) g->SetActive(false);
}

}  // namespace

NetworkMagnager::NetworkMagnager() : client_(std::make_unique<vel::net::RaceClient>()) {
    RegisterCall("SyncAvatar", &NetworkMagnager::SyncAvatar);
    RegisterCall("StartGame", &NetworkMagnager::StartGame);
    RegisterCall("KickPlayer", &NetworkMagnager::KickPlayer);
    RegisterCall("CancelRoom", &NetworkMagnager::CancelRoom);
    RegisterCall("ResetRoom", &NetworkMagnager::ResetRoom);
    WireCallbacks();
}

// A copy gets its own connection; the sync templates are made again on Awake if unset.
NetworkMagnager::NetworkMagnager(const NetworkMagnager& o)
    : Behaviour(o),
      messageFindBox(o.messageFindBox),
      tranSyncServer(o.ownServerTemplate_ ? nullptr : o.tranSyncServer),
      tranSyncClient(o.ownClientTemplate_ ? nullptr : o.tranSyncClient),
      imageShowLive(o.imageShowLive),
      cameraRender(o.cameraRender),
      gameVersion(o.gameVersion),
      client_(std::make_unique<vel::net::RaceClient>()) {
    // The callbacks capture this, so the copy's own client must be wired to the copy.
    WireCallbacks();
}

NetworkMagnager::~NetworkMagnager() {
    // The polling system was given a raw pointer, so the client is taken off it before client_
    // frees the object.
    vel::net::RaceClients::System().Remove(client_.get());
}

void NetworkMagnager::RemapReferences(const vel::CloneMap& map) {
    messageFindBox = map.Map(messageFindBox);
    tranSyncServer = map.Map(tranSyncServer);
    tranSyncClient = map.Map(tranSyncClient);
    imageShowLive = map.Map(imageShowLive);
    cameraRender = map.Map(cameraRender);
}

NetworkMagnager* NetworkMagnager::Current() {
    vel::GameObject* g = Modules::networkManager;
    if (!g || !vel::GameObject::IsAlive(g)) return nullptr;
    return g->GetComponent<NetworkMagnager>();
}

void NetworkMagnager::Awake() {
    Modules::networkManager = &gameObject();
    // The sync objects carry only the live-picture component; their names are what travels.
    if (!tranSyncServer) {
        ownServerTemplate_ = vel::GameObject::CreateTemplate("PreSyncServer");
        ownServerTemplate_->AddComponent<SendViewEnemyNew>();
        tranSyncServer = ownServerTemplate_.get();
    }
    if (!tranSyncClient) {
        ownClientTemplate_ = vel::GameObject::CreateTemplate("PreSyncClient");
        ownClientTemplate_->AddComponent<SendViewEnemyNew>();
        tranSyncClient = ownClientTemplate_.get();
    }
    // The camera draws into this texture and BindWriter hands the same one to the sending view, so
    // it must exist before UseCamera assigns it.
    liveTexture_ = vel::RenderTexture::Create(60, 80);
    UseCamera(cameraRender);
}

void NetworkMagnager::UseCamera(vel::Camera* camera) {
    cameraRender = camera;
    if (!cameraRender) return;
    cameraRender->targetTexture = liveTexture_;
    // A camera handed over during a race draws at once; before one it stays off until
    // SendStartGame.
    cameraRender->setEnabled(Modules::startViewOnline);
}

void NetworkMagnager::OnDestroy() {
    DropSyncObjects();
    client_->Disconnect();
    if (Modules::networkManager == &gameObject()) Modules::networkManager = nullptr;
}

// The client is polled in the frame's network phase, before the fixed steps and every
// Update, while this controller is in play (started, active and enabled).
void NetworkMagnager::Start() {
    startRan_ = true;
    vel::net::RaceClients::System().Add(client_.get());
}

void NetworkMagnager::OnEnable() {
    // Before Start has run nothing is added here, because Start does it. Later enables put back
    // the client that OnDisable removed.
    if (startRan_) vel::net::RaceClients::System().Add(client_.get());
}

void NetworkMagnager::OnDisable() {
    vel::net::RaceClients::System().Remove(client_.get());
}

void NetworkMagnager::Update() {
    // The sending side of the picture stream: a new frame goes out once.
    if (SendViewEnemyNew* w = writer(); w && writeObjectId_ != 0 && client_->InRoom()) {
        std::vector<std::uint8_t> frame;
        // WriteStream decides whether there is a new frame, and the counter moves only when the
        // client accepted it.
        if (w->WriteStream(frame) && client_->SendStreamFrame(writeObjectId_, frame)) ++framesSent_;
    }
}

// ---- service and rooms ----

void NetworkMagnager::WireCallbacks() {
    auto& cb = client_->callbacks();
    cb.onConnected = [] { vel::log::Info(kArea, "connected to the race service"); };
    cb.onRoomCreated = [this] { OnCreatedRoom(); };
    cb.onRoomJoined = [this] { OnJoinedRoom(); };
    cb.onRoomLeft = [this] { OnLeftRoom(); };
    cb.onOtherPlayerDisconnected = [this](const vel::net::RacePlayer& p) {
        OnOtherPlayerDisconnected(p);
    };
    cb.onDisconnected = [this](const std::string& reason) { OnDisconnected(reason); };
    cb.onJoinRandomFailed = [this](const std::string&) { OnJoinRandomFailed(); };
    cb.onCreateRoomFailed = [](const std::string& reason) {
        vel::log::Info(kArea, "room not created: {}", reason);
    };
    cb.onJoinRoomFailed = [](const std::string& reason) {
        vel::log::Info(kArea, "room not joined: {}", reason);
    };
    cb.onRemoteCall = [this](const std::string& name, std::span<const std::uint8_t> arg,
                             const vel::net::RacePlayer&) { HandleCall(name, arg); };
    cb.onObjectCreated = [this](const vel::net::RaceObject& o) { OnObjectCreated(o); };
    cb.onObjectDestroyed = [this](const vel::net::RaceObject& o) { OnObjectDestroyed(o); };
    cb.onStreamFrame = [this](const vel::net::RaceObject& o, std::span<const std::uint8_t> f) {
        OnStreamFrame(o, f);
    };
}

bool NetworkMagnager::ConnectService() {
    // True also means a connection still under way, so callers cannot take it as ready for room
    // requests.
    if (client_->IsConnected() || client_->IsConnecting()) return true;
    std::string host;
    std::uint16_t port = 0;
    const std::string& address = vel::Settings::Get().raceAddress;
    if (!ParseAddress(address, host, port)) {
        vel::log::Info(kArea, "no race service set (\"{}\"); online race unavailable", address);
        return false;
    }
    if (Modules::namePlayOnline.empty())
        Modules::namePlayOnline = "Play" + std::to_string(vel::Random::Range(0, 1000));
    vel::net::RaceClientOptions options;
    options.gameVersion = gameVersion;
    // The service knows the player by this name (the kick goes by it).
    options.playerName = Modules::namePlayOnline;
    return client_->Connect(host, port, options);
}

MessageFindOpponent* NetworkMagnager::findOpponent() const {
    return messageFindBox ? messageFindBox->GetComponent<MessageFindOpponent>() : nullptr;
}

bool NetworkMagnager::RequestJoinRandom(bool quickMatch) {
    if (!client_->JoinRandomRoom()) return false;
    // Set only once the client accepted the request, so a refused one leaves the kind of the
    // earlier request intact. The room callbacks read it later to tell a quick match from a room
    // picked in the dialogs.
    quickMatchRequest_ = quickMatch;
    return true;
}

bool NetworkMagnager::RequestCreateRoom(const std::string& name, bool quickMatch) {
    if (!client_->CreateRoom(name, 2)) return false;
    quickMatchRequest_ = quickMatch;
    return true;
}

bool NetworkMagnager::RequestJoinRoom(const std::string& name) {
    if (!client_->JoinRoom(name)) return false;
    quickMatchRequest_ = false;
    return true;
}

void NetworkMagnager::OnCreatedRoom() {
    vel::log::Info(kArea, "room created: {}", client_->RoomName());
    MessageFindOpponent* find = findOpponent();
    // The player may have closed the quick match while the request was under way. The new room is
    // then left before the name list is filled.
    if (quickMatchRequest_ && find && find->isClose) {
        client_->LeaveRoom();
        return;
    }
    // The master's name takes index 0 and the joiner's follows at index 1; KickPlayer and the
    // waiting room rely on that order.
    Modules::listNamePlayer = {Modules::namePlayOnline};
}

void NetworkMagnager::OnJoinedRoom() {
    vel::log::Info(kArea, "room joined: {} ({}/{})", client_->RoomName(),
                   client_->RoomPlayerCount(), client_->RoomMaxPlayers());
    startRequested_ = false;
    kickedName_.clear();
    // A quick match the player closed meanwhile does not end up in someone's race.
    MessageFindOpponent* find = findOpponent();
    if (quickMatchRequest_ && find && find->isClose) {
        if (client_->InRoom()) client_->LeaveRoom();
        return;
    }
    if (!quickMatchRequest_) {
        if (auto* dialog = MessageNetwork::Current()) dialog->OnRoomEntered();
    }
    // The master listed itself in OnCreatedRoom. A joiner sends its name instead, and the master's
    // AskJoinRoom answers with the full list through SendJoinRoom.
    if (client_->IsMaster()) return;
    Call(RaceCallTarget::Master, "AskJoinRoom", Modules::namePlayOnline);
}

void NetworkMagnager::OnLeftRoom() {
    vel::log::Info(kArea, "left the room");
    ResetRoom();
}

void NetworkMagnager::OnOtherPlayerDisconnected(const vel::net::RacePlayer& player) {
    vel::log::Info(kArea, "other player left: {}", player.name);
    // The winning view is requested first, because LeaveRoom below leads to ResetRoom, which
    // requests the losing one while startViewOnline is set.
    if (Modules::startViewOnline) {
        if (auto* view = Modules::panelViewEnemy
                             ? Modules::panelViewEnemy->GetComponent<RunEffectViewEnemy>()
                             : nullptr)
            view->StartView(true);
    }
    // After a kick the master keeps its room open for the next player.
    if (!kickedName_.empty() && player.name == kickedName_ && !Modules::startViewOnline) {
        kickedName_.clear();
        // Keeps the master's own name and drops the kicked one, so the next AskJoinRoom fills
        // index 1 again. Returning here skips LeaveRoom.
        if (!Modules::listNamePlayer.empty()) Modules::listNamePlayer.resize(1);
        return;
    }
    client_->LeaveRoom();
}

void NetworkMagnager::OnDisconnected(const std::string& reason) {
    vel::log::Info(kArea, "disconnected from the race service: {}", reason);
    // Counts a drop during a race only; losing the connection in the waiting room adds nothing.
    if (Modules::startViewOnline) ++Modules::failNow;
    ResetRoom();
}

void NetworkMagnager::OnJoinRandomFailed() {
    if (MessageFindOpponent* find = findOpponent(); quickMatchRequest_ && find)
        find->OnJoinRandomFailed();
}

// ---- remote calls ----

bool NetworkMagnager::Call(RaceCallTarget target, const std::string& name, const std::string& arg) {
    const bool sent = client_->SendCall(
        target, name, {reinterpret_cast<const std::uint8_t*>(arg.data()), arg.size()});
    if (!sent) vel::log::Info(kArea, "call {} not sent", name);
    return sent;
}

void NetworkMagnager::HandleCall(const std::string& name, std::span<const std::uint8_t> arg) {
    // These names are the protocol and must match the strings passed to Call and SendCall on the
    // other device. The avatar stays a byte span because it is JPEG data, not text. An unknown
    // name is logged with at most 64 characters, since its length is up to the sender.
    if (name == "AskJoinRoom")
        AskJoinRoom(BytesText(arg));
    else if (name == "SendJoinRoom")
        SendJoinRoom(BytesText(arg));
    else if (name == "SendSyncAvatar")
        SendSyncAvatar(arg);
    else if (name == "SendNullAvatar")
        SendNullAvatar();
    else if (name == "SendKickPlayer")
        SendKickPlayer(BytesText(arg));
    else if (name == "SendSyncServer")
        SendSyncServer();
    else if (name == "SendSyncClient")
        SendSyncClient();
    else if (name == "SendStartGame")
        SendStartGame();
    else
        vel::log::Info(kArea, "unknown call {} dropped", name.substr(0, 64));
}

void NetworkMagnager::AskJoinRoom(const std::string& namePlayer) {
    if (!client_->IsMaster()) return;
    // A room holds two: the master and one joiner. A joiner asking again (or a second one
    // slipping in before the service refuses it) takes the joiner's place, so the list
    // never grows past the room.
    if (Modules::listNamePlayer.empty()) Modules::listNamePlayer = {Modules::namePlayOnline};
    Modules::listNamePlayer.resize(1);
    Modules::listNamePlayer.push_back(namePlayer);
    // The names travel as one string with semicolons between them: master A and joiner B give
    // "A;B", which SendJoinRoom splits again.
    std::string all;
    for (const std::string& n : Modules::listNamePlayer) all += (all.empty() ? "" : ";") + n;
    Call(RaceCallTarget::Others, "SendJoinRoom", all);
}

void NetworkMagnager::SendJoinRoom(const std::string& names) {
    StringList list;
    size_t start = 0;
    // Stops at two names however many arrive: "A;B;C" yields A and B. Without a semicolon the
    // whole text becomes one entry, so even an empty argument leaves a list of one.
    while (list.size() < kRoomMembers) {
        const size_t semi = names.find(';', start);
        list.push_back(names.substr(start, semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    Modules::listNamePlayer = std::move(list);
}

void NetworkMagnager::SendSyncAvatar(std::span<const std::uint8_t> jpeg) {
    vel::net::JpegImage picture;
    // An avatar is small; a bigger picture from a peer is refused, not allocated.
    const auto r = vel::net::DecodeJpeg(jpeg, picture, 512 * 512);
    // A failed decode leaves the earlier enemy avatar in place. The dialog is refreshed below in
    // either case.
    if (!r.ok) {
        vel::log::Info(kArea, "opponent avatar not decoded: {}", r.error);
    } else {
        const int w = picture.width, h = picture.height;
        std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The decoded picture has its top row first and the texture its bottom row first.
                // With a height of 2, texture row 0 takes picture row 1; JPEG has no alpha, so
                // each pixel is made opaque.
                std::memcpy(&rgba[(static_cast<size_t>(y) * w + x) * 4],
                            &picture.rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3], 3);
                rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
            }
        receiveImage = vel::Texture::Create(w, h, rgba);
        Modules::fbEnemyAvatar = receiveImage;
    }
    if (MessageFindOpponent* find = findOpponent()) find->RefreshAvatars();
}

void NetworkMagnager::SendNullAvatar() {
    if (MessageFindOpponent* find = findOpponent()) find->RefreshAvatars();
}

void NetworkMagnager::SendKickPlayer(const std::string& namePlayer) {
    // The call goes to the others in the room by name, and only the device whose player has that
    // name leaves.
    if (namePlayer != Modules::namePlayOnline) return;
    vel::log::Info(kArea, "removed from the room by its host");
    client_->LeaveRoom();
}

void NetworkMagnager::SyncAvatar() {
    // The picture counts as sent only if the pixels are complete, the encoding succeeds and the
    // client takes the call. Each failure falls through to SendNullAvatar, so the opponent's
    // dialog is still told to refresh.
    if (const TexturePtr& own = Modules::fbMyAvatar) {
        std::vector<std::uint8_t> jpeg;
        const std::vector<std::uint8_t> rgb = TopFirstRgb(*own);
        if (!rgb.empty() &&
            vel::net::EncodeJpeg(rgb, own->width(), own->height(), vel::net::PixelFormat::RGB, 85,
                                 jpeg)
                .ok &&
            client_->SendCall(RaceCallTarget::Others, "SendSyncAvatar", jpeg))
            return;
        vel::log::Info(kArea, "own avatar not sent; the opponent sees the avatar icon");
    }
    Call(RaceCallTarget::Others, "SendNullAvatar");
}

// ---- race start ----

void NetworkMagnager::StartGame() {
    // Both devices count down; only the master acts, and only once per room.
    if (!client_->IsMaster() || startRequested_) return;
    if (client_->RoomPlayerCount() < 2) {
        vel::log::Info(kArea, "race not started: the room holds one player");
        return;
    }
    // Set after the player count check, so an attempt with one player can be repeated.
    // OnJoinedRoom and ResetRoom clear it for the next room.
    startRequested_ = true;
    client_->CloseRoom();
    // The copy comes back from the service; SendSyncServer follows once it exists.
    client_->CreateNetworkObject(tranSyncServer->name());
}

void NetworkMagnager::SendSyncServer() {
    if (client_->IsMaster()) return;
    // The master sends this call after its own copy exists; here the joiner looks up the local
    // copy of that object. If it is missing, the joiner still creates its own object, because the
    // master waits for SendSyncClient before it starts the race.
    if (vel::GameObject* copy = LocalCopy(tranSyncServer->name() + "(Clone)"))
        BindReader(copy);
    else
        vel::log::Info(kArea, "the host's picture object is missing; no live picture");
    client_->CreateNetworkObject(tranSyncClient->name());
}

void NetworkMagnager::SendSyncClient() {
    if (!client_->IsMaster()) return;
    if (vel::GameObject* copy = LocalCopy(tranSyncClient->name() + "(Clone)"))
        BindReader(copy);
    else
        vel::log::Info(kArea, "the opponent's picture object is missing; no live picture");
    // The last step of the handshake. The target is All rather than Others because the master,
    // too, starts its run through SendStartGame.
    Call(RaceCallTarget::All, "SendStartGame");
}

void NetworkMagnager::SendStartGame() {
    vel::log::Info(kArea, "race starts");
    if (cameraRender) cameraRender->setEnabled(true);
    // From here on a departure or a dropped connection is treated as the end of a race, not of a
    // waiting room.
    Modules::startViewOnline = true;
    if (RaceHooks::clickPlayGame)
        RaceHooks::clickPlayGame();
    else
        vel::log::Warn(kArea, "no run controller to start the race's run");
    Hide(messageFindBox);
    // A race started from the room dialogs leaves them behind too.
    if (auto* room = MessageRoom::Current()) Hide(&room->gameObject());
    if (auto* dialog = MessageNetwork::Current()) Hide(&dialog->gameObject());
}

void NetworkMagnager::OnObjectCreated(const vel::net::RaceObject& object) {
    const vel::GameObject* templ = nullptr;
    // Objects are matched by template name plus "(Clone)", so both devices need the same template
    // names: "PreSyncServer(Clone)" selects the server template.
    if (object.name == tranSyncServer->name() + "(Clone)")
        templ = tranSyncServer;
    else if (object.name == tranSyncClient->name() + "(Clone)")
        templ = tranSyncClient;
    if (!templ) {
        vel::log::Info(kArea, "unknown network object {} ignored", object.name.substr(0, 64));
        return;
    }
    // An id announced twice keeps its first copy; a second would overwrite the map entry and leave
    // the first without an owner.
    if (copies_.count(object.id)) return;
    vel::GameObject* copy = vel::Instantiate(*templ, &transform());
    copy->SetActive(true);
    copies_[object.id] = copy;
    // Both devices make a copy of each object, but only the owner's copy becomes the writer. The
    // other side binds its copy as reader when SendSyncServer or SendSyncClient arrives.
    if (object.ownerId != client_->LocalId()) return;
    writeObjectId_ = object.id;
    BindWriter(copy);
    // The master's object exists now: the other device can find it.
    if (templ == tranSyncServer && client_->IsMaster())
        Call(RaceCallTarget::Others, "SendSyncServer");
    else if (templ == tranSyncClient && !client_->IsMaster())
        Call(RaceCallTarget::Master, "SendSyncClient");
}

void NetworkMagnager::OnObjectDestroyed(const vel::net::RaceObject& object) {
    auto it = copies_.find(object.id);
    if (it == copies_.end()) return;
    vel::GameObject* copy = it->second;
    copies_.erase(it);
    // The read and write pointers are cleared before the copy is destroyed, since writer() and
    // reader() dereference them on later frames.
    if (copy == syncRead) syncRead = nullptr;
    if (copy == syncWrite) {
        syncWrite = nullptr;
        writeObjectId_ = 0;
    }
    if (vel::GameObject::IsAlive(copy)) vel::Destroy(copy);
}

void NetworkMagnager::OnStreamFrame(const vel::net::RaceObject& object,
                                    std::span<const std::uint8_t> frame) {
    auto it = copies_.find(object.id);
    // Takes frames only for the copy bound as reader, so those that arrive before BindReader are
    // dropped.
    if (it == copies_.end() || it->second != syncRead) return;
    if (SendViewEnemyNew* r = reader()) r->ReadStream(frame);
}

void NetworkMagnager::BindWriter(vel::GameObject* copy) {
    syncWrite = copy;
    auto* view = copy->GetComponent<SendViewEnemyNew>();
    if (!view) return;
    // The view gets its image, texture, direction and ping source before CallStart sets it going.
    // The ping lambda captures this, so the copy must not outlive the controller; OnDestroy drops
    // it.
    view->myImage = imageShowLive;
    view->myRender = liveTexture_;
    view->isWriting = true;
    view->getPing = [this] { return Ping(); };
    view->CallStart();
}

void NetworkMagnager::BindReader(vel::GameObject* copy) {
    syncRead = copy;
    auto* view = copy->GetComponent<SendViewEnemyNew>();
    if (!view) return;
    view->myImage = imageShowLive;
    view->isWriting = false;
    view->CallStart();
}

vel::GameObject* NetworkMagnager::LocalCopy(const std::string& name) const {
    // Skipping syncWrite keeps a device from reading its own picture if both templates have the
    // same name.
    for (const auto& [id, copy] : copies_)
        if (copy->name() == name && copy != syncWrite) return copy;
    return nullptr;
}

int NetworkMagnager::Ping() const {
    return pingSource ? pingSource() : client_->PingMs();
}

SendViewEnemyNew* NetworkMagnager::writer() const {
    return syncWrite ? syncWrite->GetComponent<SendViewEnemyNew>() : nullptr;
}
SendViewEnemyNew* NetworkMagnager::reader() const {
    return syncRead ? syncRead->GetComponent<SendViewEnemyNew>() : nullptr;
}

// ---- race end ----

void NetworkMagnager::KickPlayer() {
    if (!client_->IsMaster() || Modules::listNamePlayer.size() < 2) return;
    // Remembered so that OnOtherPlayerDisconnected can tell this departure from an ordinary one
    // and keep the room open.
    kickedName_ = Modules::listNamePlayer[1];
    Call(RaceCallTarget::Others, "SendKickPlayer", kickedName_);
}

void NetworkMagnager::CancelRoom() {
    if (client_->InRoom()) client_->LeaveRoom();
}

void NetworkMagnager::DropSyncObjects() {
    // Copies are children of this object and may already have been destroyed, hence the check.
    // Clearing the map and pointers makes a repeated call harmless.
    for (auto& [id, copy] : copies_)
        if (vel::GameObject::IsAlive(copy)) vel::Destroy(copy);
    copies_.clear();
    syncWrite = syncRead = nullptr;
    writeObjectId_ = 0;
}

void NetworkMagnager::ResetRoom() {
    // Runs after leaving and after a lost connection, so it cannot assume a room or sync objects
    // still exist. Destroying the copies first stops the picture stream before the camera goes
    // off.
    DropSyncObjects();
    if (cameraRender) cameraRender->setEnabled(false);
    Modules::listNamePlayer.clear();
    startRequested_ = false;
    kickedName_.clear();
    // Leaving (a crash, a drop) during a race loses it, also before the panel came up.
    if (Modules::startViewOnline) {
        if (auto* view = Modules::panelViewEnemy
                             ? Modules::panelViewEnemy->GetComponent<RunEffectViewEnemy>()
                             : nullptr)
            view->StartView(false);
    }
    if (RaceHooks::showPauseButton) RaceHooks::showPauseButton(true);
    Hide(messageFindBox);
    if (auto* room = MessageRoom::Current()) room->OnRoomGone();
}

void NetworkMagnager::ButtonOnlineClick() {
    NetworkMagnager* m = Current();
    // The dialog object is required, but its animator and MessageFindOpponent are optional:
    // without the latter the box opens and no search starts.
    if (!m || !m->messageFindBox) {
        vel::log::Warn(kArea, "no race controller or quick-match dialog in this scene");
        return;
    }
    vel::GameObject* box = m->messageFindBox;
    box->SetActive(true);
    if (auto* a = box->GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
    if (auto* find = box->GetComponent<MessageFindOpponent>()) find->CallStart();
}

}  // namespace vel
