// The race controller against the real velmora-race: the game's NetworkMagnager on one
// side, a raw race client playing the other device's part of the protocol on the other.
#include "game/Game.hpp"
#include "game/online/MessageFindOpponent.hpp"
#include "game/online/MessageNetwork.hpp"
#include "game/online/MessageRoom.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/online/RaceDialogs.hpp"
#include "game/online/RaceHooks.hpp"
#include "game/online/RunEffectViewEnemy.hpp"
#include "game/online/SendViewEnemyNew.hpp"
#include "game/state/StateFixture.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Settings.hpp"
#include "platform/net/Jpeg.hpp"
#include "platform/net/RaceClients.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Text.hpp"
#include "support/RaceService.hpp"

#include <algorithm>

#include <chrono>
#include <functional>
#include <thread>

namespace vel::test {
namespace {

using vel::net::RaceCallTarget;
using vel::net::RaceClient;

// A view that owns nothing. Callers pass temporaries, as in Bytes("Zed"), which live until the end
// of the full call expression, so the result must not be kept in a variable made from one.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The other device, speaking the game's calls by hand.
struct Rival {
    std::string name = "Bob";
    RaceClient client;
    std::vector<std::string> calls;  // received, in order
    std::vector<std::string> names;  // its listNamePlayer
    // The id of the picture object this rival created, needed to send stream frames on it; zero
    // until the service reports the object.
    std::uint32_t ownObject = 0;
    int frames = 0;
    // Set when SendStartGame arrives. As host the rival sends that call to All, which includes
    // itself, so the flag works in both roles.
    bool started = false;

    // The callbacks capture this, so a Rival must stay where it was built; the fixture holds it
    // through a unique_ptr. They are installed before Connect so that no event is missed.
    explicit Rival(std::uint16_t port) {
        auto& cb = client.callbacks();
        cb.onRoomCreated = [this] { names = {name}; };
        // Only a joiner introduces itself; the host put its own name first when the room was
        // created.
        cb.onRoomJoined = [this] {
            if (!client.IsMaster())
                client.SendCall(RaceCallTarget::Master, "AskJoinRoom", Bytes(name));
        };
        // The start is a chain driven by object creation. The host's object triggers
        // SendSyncServer, the joiner answers by creating its own, that object triggers
        // SendSyncClient to the host, and the host sends SendStartGame to All. Objects of the
        // other player are ignored, or the sync calls would be sent twice.
        cb.onObjectCreated = [this](const vel::net::RaceObject& o) {
            if (o.ownerId != client.LocalId()) return;
            ownObject = o.id;
            if (client.IsMaster())
                client.SendCall(RaceCallTarget::Others, "SendSyncServer");
            else
                client.SendCall(RaceCallTarget::Master, "SendSyncClient");
        };
        cb.onStreamFrame = [this](const vel::net::RaceObject&, std::span<const std::uint8_t>) {
            ++frames;
        };
        cb.onRemoteCall = [this](const std::string& call, std::span<const std::uint8_t> arg,
                                 const vel::net::RacePlayer&) {
            calls.push_back(call);
            const std::string text(arg.begin(), arg.end());
            // Reached as host: the joiner's name goes second, and both names are sent back as one
            // text, for example "Bob;Ann".
            if (call == "AskJoinRoom") {
                names.push_back(text);
                client.SendCall(RaceCallTarget::Others, "SendJoinRoom",
                                Bytes(names[0] + ";" + names[1]));
            } else if (call == "SendJoinRoom") {
                // Splits at the first semicolon, so "Ann;Bob" gives Ann, the host, and then Bob.
                names = {text.substr(0, text.find(';')), text.substr(text.find(';') + 1)};
            } else if (call == "SendSyncServer") {
                client.CreateNetworkObject("PreSyncClient");
            } else if (call == "SendSyncClient") {
                // Sent to the master alone, so it is the host that gives the start, once both
                // picture objects exist.
                client.SendCall(RaceCallTarget::All, "SendStartGame");
            } else if (call == "SendStartGame") {
                started = true;
            }
        };
        vel::net::RaceClientOptions o;
        o.playerName = name;
        client.Connect("127.0.0.1", port, o);
    }
    // The host's part of the start: close, create the picture object (SendSyncServer follows).
    void StartGame() {
        // Closing comes first, so nobody can join between the start and the race.
        client.CloseRoom();
        client.CreateNetworkObject("PreSyncServer");
    }
};

class RaceTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        // GoogleTest runs TearDown after a skip too, so the lines there can run without the rest
        // of this set-up having happened.
        if (!service_.ok()) GTEST_SKIP() << service_.why();
        // Engine frames drive the game's own client through this system; the rival's client is
        // outside it and is polled by Run.
        vel::Engine::Get().AddSystem(&vel::net::RaceClients::System(), vel::FramePhase::network);
        RegisterGame();
        Modules::LoadDataSave();  // the start-up read, as the loading scene does it
        vel::Settings::Get().raceAddress = service_.address();
        Modules::namePlayOnline = "Ann";
        // Stands in for the start of a run: it counts the starts and sets the play state, so a
        // test can check that a race starts exactly one run. It captures the fixture, which is why
        // TearDown resets the hooks.
        RaceHooks::clickPlayGame = [this] {
            ++runsStarted_;
            Modules::statusGame = StatusGame::play;
        };
        // Created after the address and the name are set. The frame that follows lets the dialogs
        // come up before the controller and its boxes are looked for.
        dialogs_ = vel::GameObject::Create("Race")->AddComponent<RaceDialogs>();
        vel::Engine::Get().Frame(1.0 / 60);
        manager_ = NetworkMagnager::Current();
        ASSERT_NE(manager_, nullptr);
        ASSERT_NE(manager_->messageFindBox, nullptr);
        ASSERT_NE(Modules::panelViewEnemy, nullptr);
    }
    void TearDown() override {
        RaceHooks::Reset();
        vel::Settings::Reset();
        StateTest::TearDown();
        vel::Engine::Get().RemoveSystem(&vel::net::RaceClients::System());
    }

    // Frames at 60 fps (1 ms apart in real time), polling the rival too, until `done`.
    bool Run(const std::function<bool()>& done, int maxFrames = 3000) {
        // The condition is tested before each frame and once more after the last, so something
        // that comes true in the final frame still counts. The default 3000 frames are 50 seconds
        // of game time but can take as little as about three real seconds; the sleep gives the
        // service, which runs in real time, a chance to answer.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            vel::Engine::Get().Frame(1.0 / 60);
            if (rival_) rival_->client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void RunFrames(int n) {
        // The condition is never true, so this runs exactly n frames. It suits checks that
        // something does not happen, where there is nothing to wait for.
        Run([] { return false; }, n);
    }
    bool Connected() {
        return Run([&] { return rival_->client.IsConnected(); });
    }
    // Quick match with the game hosting (its random join finds nothing) and the rival joining.
    void StartRaceGameHosts() {
        // The click comes while no room exists, so the random join fails and the game hosts; the
        // rival may join only after that. A failed ASSERT leaves just this helper, which is why
        // callers test HasFatalFailure before going on.
        rival_ = std::make_unique<Rival>(service_.port());
        ASSERT_TRUE(Connected());
        NetworkMagnager::ButtonOnlineClick();
        ASSERT_TRUE(Run([&] { return manager_->client().IsMaster(); })) << "game hosts a room";
        EXPECT_EQ(Modules::listNamePlayer, StringList{"Ann"});
        ASSERT_TRUE(rival_->client.JoinRandomRoom());
        ASSERT_TRUE(Run([&] { return rival_->started && Modules::startViewOnline; }));
    }
    // The rival hosts; the game's quick match joins it, and the rival starts the race.
    void JoinRivalRoom() {
        // The room must exist before the click, or the game would host one itself. This returns as
        // soon as the game lists both players; the race is not started here, and tests that need
        // it call StartGame on the rival.
        rival_ = std::make_unique<Rival>(service_.port());
        ASSERT_TRUE(Connected());
        ASSERT_TRUE(rival_->client.CreateRoom("BobRoom", 2));
        ASSERT_TRUE(Run([&] { return rival_->client.InRoom(); }));
        NetworkMagnager::ButtonOnlineClick();
        ASSERT_TRUE(Run([&] { return Modules::listNamePlayer.size() == 2; }));
    }
    RunEffectViewEnemy* view() {
        return Modules::panelViewEnemy->GetComponent<RunEffectViewEnemy>();
    }

    // Declared before the rival, so it is destroyed after it and the rival's client goes away
    // while the service object still exists.
    RaceService service_;
    RaceDialogs* dialogs_ = nullptr;
    NetworkMagnager* manager_ = nullptr;
    // Null until one of the two helpers makes it; Connected and the tests that use the rival need
    // that first.
    std::unique_ptr<Rival> rival_;
    int runsStarted_ = 0;
};

TEST_F(RaceTest, QuickMatchHostsThenBothDevicesStartInProtocolOrder) {
    StartRaceGameHosts();
    if (HasFatalFailure()) return;
    // The host comes first in both lists, whichever device keeps them.
    EXPECT_EQ(rival_->names, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(Modules::listNamePlayer, (StringList{"Ann", "Bob"}));
    // The host's calls reach the other device in this order, each once.
    EXPECT_EQ(rival_->calls, (std::vector<std::string>{"SendJoinRoom", "SendNullAvatar",
                                                       "SendSyncServer", "SendStartGame"}));
    EXPECT_EQ(runsStarted_, 1);
    EXPECT_FALSE(manager_->messageFindBox->activeSelf()) << "the quick-match dialog goes away";
    EXPECT_FALSE(manager_->client().RoomOpen()) << "a racing room takes nobody else";
    ASSERT_NE(manager_->syncWrite, nullptr);
    ASSERT_NE(manager_->syncRead, nullptr);
    // Each side writes the object it created and reads the other's: the host writes PreSyncServer,
    // the joiner PreSyncClient.
    EXPECT_EQ(manager_->syncWrite->name(), "PreSyncServer(Clone)");
    EXPECT_EQ(manager_->syncRead->name(), "PreSyncClient(Clone)");
    EXPECT_TRUE(manager_->writer()->isWriting);
    EXPECT_FALSE(manager_->reader()->isWriting);
    // A joiner asking again and again takes its own place; the room's list stays at two.
    for (int i = 0; i < 50; ++i) manager_->AskJoinRoom("Bob");
    EXPECT_EQ(Modules::listNamePlayer, (StringList{"Ann", "Bob"}));
    // A list of four names, handed straight to the controller, must not make the room longer than
    // its two players.
    manager_->SendJoinRoom("Ann;Bob;Eve;Zed");
    EXPECT_EQ(Modules::listNamePlayer, (StringList{"Ann", "Bob"}));
}

TEST_F(RaceTest, QuickMatchJoinsAnOpenRoomAndTheHostStartsTheRace) {
    JoinRivalRoom();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(manager_->client().IsMaster());
    EXPECT_EQ(Modules::listNamePlayer, (StringList{"Bob", "Ann"}));
    // The joiner's countdown ends without starting anything: only the host starts.
    RunFrames(5 * 60);
    EXPECT_FALSE(Modules::startViewOnline);
    // Closing the room belongs to the host's start, so it is still open although the joiner has
    // finished counting.
    EXPECT_TRUE(manager_->client().RoomOpen());
    rival_->StartGame();
    ASSERT_TRUE(Run([&] { return Modules::startViewOnline && rival_->started; }));
    EXPECT_EQ(runsStarted_, 1);
    // The roles are the reverse of the test above: as joiner the game reads PreSyncServer and
    // writes PreSyncClient.
    EXPECT_EQ(manager_->syncRead->name(), "PreSyncServer(Clone)");
    EXPECT_EQ(manager_->syncWrite->name(), "PreSyncClient(Clone)");
}

TEST_F(RaceTest, KickRemovesOnlyThePlayerNamed) {
    JoinRivalRoom();
    if (HasFatalFailure()) return;
    // The kick goes to all others with a name in it, and the receiver compares that name with its
    // own, here "Ann" from SetUp.
    rival_->client.SendCall(RaceCallTarget::Others, "SendKickPlayer", Bytes("Zed"));
    RunFrames(30);
    EXPECT_TRUE(manager_->client().InRoom()) << "another name leaves the game in the room";
    rival_->client.SendCall(RaceCallTarget::Others, "SendKickPlayer", Bytes("Ann"));
    ASSERT_TRUE(Run([&] { return !manager_->client().InRoom(); }));
    EXPECT_TRUE(Modules::listNamePlayer.empty());
    EXPECT_FALSE(manager_->messageFindBox->activeSelf());
}

TEST_F(RaceTest, HostCallsFromTheJoinerAreDroppedByTheService) {
    JoinRivalRoom();
    if (HasFatalFailure()) return;
    // The joiner's two regular calls must have arrived before the count is taken, or a late one
    // would look like a forbidden call that got through.
    ASSERT_TRUE(Run([&] { return rival_->calls.size() == 2; })) << "AskJoinRoom, SendNullAvatar";
    const size_t before = rival_->calls.size();
    for (const char* call : {"SendStartGame", "SendSyncServer", "SendKickPlayer", "SendJoinRoom"}) {
        const RaceCallTarget target =
            std::string(call) == "SendStartGame" ? RaceCallTarget::All : RaceCallTarget::Others;
        // The client accepts the call for sending, so the true result says nothing about delivery;
        // the drop shows only in the rival's list of calls.
        EXPECT_TRUE(manager_->client().SendCall(target, call, Bytes("Bob"))) << call;
    }
    // The game as master would also try its own start; as joiner StartGame does nothing.
    manager_->StartGame();
    // Gives a forbidden call time to arrive, since an unchanged count right after sending would
    // prove nothing.
    RunFrames(60);
    EXPECT_EQ(rival_->calls.size(), before) << "none of them reached the host";
    EXPECT_TRUE(rival_->client.InRoom()) << "the host was not kicked";
    EXPECT_FALSE(Modules::startViewOnline);
    EXPECT_EQ(runsStarted_, 0);
}

TEST_F(RaceTest, FirstToCrashLosesAndTheOtherWins) {
    // The game crashes first: it leaves the room and loses; the rival sees it leave.
    StartRaceGameHosts();
    if (HasFatalFailure()) return;
    // A value other than zero shows that losing leaves the total alone and does not reset it.
    Modules::totalWin = 5;
    manager_->CancelRoom();
    ASSERT_TRUE(Run([&] { return !manager_->client().InRoom(); }));
    EXPECT_EQ(Modules::loseNow, 1);
    EXPECT_EQ(Modules::winNow, 0);
    EXPECT_EQ(Modules::totalWin, 5);
    // The result view is running, and mesWin being false makes it the losing one.
    EXPECT_TRUE(view()->statusRun);
    EXPECT_FALSE(view()->mesWin);
    EXPECT_EQ(manager_->syncWrite, nullptr);
    ASSERT_TRUE(Run([&] { return rival_->client.RoomPlayerCount() == 1; }));
    // The result shows, then the result box takes over and the race is over.
    ASSERT_TRUE(Run([&] { return !Modules::startViewOnline; }, 400));
    EXPECT_TRUE(Modules::resultOnlineBox->activeSelf());
    EXPECT_FALSE(Modules::panelViewEnemy->activeSelf());
    EXPECT_EQ(Modules::loseNow, 1) << "one result per race";
}

TEST_F(RaceTest, OpponentLeavingFirstIsAWinWithItsMilestone) {
    StartRaceGameHosts();
    if (HasFatalFailure()) return;
    // One win short of the milestone: the win takes the total from 2 to 3, which raises bonusWin
    // from 0 to 1 and shows 1000 coins.
    Modules::totalWin = 2;
    Modules::bonusWin = 0;
    rival_->client.LeaveRoom();
    ASSERT_TRUE(Run([&] { return view()->statusRun; }));
    EXPECT_TRUE(view()->mesWin);
    EXPECT_EQ(Modules::winNow, 1);
    EXPECT_EQ(Modules::loseNow, 0) << "leaving the empty room afterwards is no second result";
    EXPECT_EQ(Modules::totalWin, 3);
    EXPECT_EQ(Modules::bonusWin, 1);
    EXPECT_EQ(view()->bonusCoins, 1000);
    EXPECT_EQ(view()->stringTitle, "WIN 3 TIMES!");
    // The game leaves the emptied room by itself, and the check after this confirms that its own
    // leaving is not counted as a loss.
    ASSERT_TRUE(Run([&] { return !manager_->client().InRoom(); }));
    EXPECT_EQ(Modules::loseNow, 0);
    // The win counters were saved.
    Relaunch();
    EXPECT_EQ(Modules::totalWin, 3);
    EXPECT_EQ(Modules::bonusWin, 1);
}

TEST_F(RaceTest, LosingTheServiceMidRaceCountsAFailAndALoss) {
    StartRaceGameHosts();
    if (HasFatalFailure()) return;
    service_.Stop();
    // The limit is five times the usual one, leaving at least 15 real seconds for the lost
    // connection to be noticed.
    ASSERT_TRUE(Run([&] { return !manager_->client().IsConnected(); }, 15000));
    // A lost service raises both counters, the fail and the loss, by one and gives nobody a win.
    EXPECT_EQ(Modules::failNow, 1);
    EXPECT_EQ(Modules::loseNow, 1);
    EXPECT_EQ(Modules::winNow, 0);
    EXPECT_TRUE(Modules::listNamePlayer.empty());
}

TEST_F(RaceTest, LivePictureAtMostTenASecondAndNoneAboveMaxPing) {
    StartRaceGameHosts();
    if (HasFatalFailure()) return;
    // Sending: count what reaches the rival over two seconds of game time.
    const int sentBefore = manager_->framesSent();
    const double t0 = vel::Time::timeAsDouble();
    RunFrames(120);
    const double seconds = vel::Time::timeAsDouble() - t0;
    const int sent = manager_->framesSent() - sentBefore;
    EXPECT_GT(sent, 0);
    // For two seconds the limit is 21: ten a second, plus one for a frame due right at the start
    // of the span.
    EXPECT_LE(sent, static_cast<int>(seconds * 10.0) + 1);
    ASSERT_TRUE(Run([&] { return rival_->frames > 0; }));

    // A slow link: no frame is made at all; the opponent's picture stays on its last frame.
    manager_->pingSource = [] { return 501; };
    const int sentSlow = manager_->framesSent();
    // Frames made and frames sent are compared separately, because one made before the link turned
    // slow may still go out.
    const int madeSlow = manager_->writer()->framesMade;
    RunFrames(90);
    EXPECT_EQ(manager_->writer()->framesMade, madeSlow);
    EXPECT_LE(manager_->framesSent(), sentSlow + 1) << "at most the frame already waiting";
    // The limit is inclusive: 500 passes where 501 stopped the picture.
    manager_->pingSource = [] { return 500; };
    RunFrames(30);
    EXPECT_GT(manager_->writer()->framesMade, madeSlow) << "500 ms is still fast enough";

    // Receiving: the rival's frame shows in the live image; a frame of another size does not.
    std::vector<std::uint8_t> rgb(60 * 80 * 3, 200), jpeg;
    ASSERT_TRUE(vel::net::EncodeJpeg(rgb, 60, 80, vel::net::PixelFormat::RGB, 80, jpeg).ok);
    // Sent on the object the rival created as joiner, which is the one the game reads.
    ASSERT_TRUE(rival_->client.SendStreamFrame(rival_->ownObject, jpeg));
    ASSERT_TRUE(Run([&] { return manager_->reader()->framesShown == 1; }));
    ASSERT_NE(manager_->imageShowLive, nullptr);
    ASSERT_NE(manager_->imageShowLive->sprite, nullptr);
    EXPECT_EQ(manager_->imageShowLive->sprite->texture->width(), 60);
    // Twice the expected width and height: a valid JPEG, so it is the size alone that must keep it
    // off the screen.
    std::vector<std::uint8_t> big(120 * 160 * 3, 10);
    ASSERT_TRUE(vel::net::EncodeJpeg(big, 120, 160, vel::net::PixelFormat::RGB, 80, jpeg).ok);
    ASSERT_TRUE(rival_->client.SendStreamFrame(rival_->ownObject, jpeg));
    // A refused frame gives no sign to wait for, so half a second of game time passes before the
    // count is checked.
    RunFrames(30);
    EXPECT_EQ(manager_->reader()->framesShown, 1);
}

TEST_F(RaceTest, ClosingQuickMatchWhileTheRoomIsMadeLeavesIt) {
    NetworkMagnager::ButtonOnlineClick();
    auto* find = manager_->messageFindBox->GetComponent<MessageFindOpponent>();
    // Closing must fall in the middle of the search, so the test waits for this flag before
    // pressing the button.
    ASSERT_TRUE(Run([&] { return find->randomRoom; }));
    find->ButtonCloseBox();  // the random join fails and the room is asked for meanwhile
    // Two seconds of game time, so that a room granted after the closing has arrived and been left
    // again before the check.
    RunFrames(120);
    EXPECT_FALSE(manager_->client().InRoom());
    EXPECT_FALSE(manager_->messageFindBox->activeSelf());
}

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

TEST_F(RaceTest, RoomDialogListsAtMostTenRoomsAndRefusesABlankRoomName) {
    // Twelve hosts waiting in rooms of their own.
    std::vector<std::unique_ptr<RaceClient>> hosts;
    // Two more rooms than the dialog shows, each opened by a client of its own.
    for (int i = 0; i < 12; ++i) {
        hosts.push_back(std::make_unique<RaceClient>());
        vel::net::RaceClientOptions o;
        o.playerName = "Host" + std::to_string(i);
        ASSERT_TRUE(hosts.back()->Connect("127.0.0.1", service_.port(), o));
    }
    // Run polls only the rival, which this test does not have, so the hosts are polled from inside
    // the conditions, once for each frame.
    auto pollHosts = [&] {
        for (auto& h : hosts) h->Poll();
    };
    ASSERT_TRUE(Run([&] {
        pollHosts();
        return std::all_of(hosts.begin(), hosts.end(), [](auto& h) { return h->IsConnected(); });
    }));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(hosts[static_cast<size_t>(i)]->CreateRoom("Lane" + std::to_string(i)));
    ASSERT_TRUE(Run([&] {
        pollHosts();
        return std::all_of(hosts.begin(), hosts.end(), [](auto& h) { return h->InRoom(); });
    }));

    auto* dialog = MessageNetwork::Current();
    ASSERT_NE(dialog, nullptr);
    dialog->CallStart();
    EXPECT_TRUE(dialog->gameObject().activeSelf());
    // Both numbers are needed: twelve rooms known to the client and ten rows in the dialog show
    // that the dialog sets the limit and the list was not simply still short.
    ASSERT_TRUE(Run(
        [&] {
            pollHosts();
            return manager_->client().Rooms().size() == 12 && dialog->RoomRowCount() == 10;
        },
        6000))
        << "rows: " << dialog->RoomRowCount();
    EXPECT_FALSE(dialog->loadingTextA->activeSelf());

    // A room name of spaces only: refused with a red flash, nothing asked of the service.
    dialog->inputNameRoom->setText("   ");
    auto* background = dialog->inputNameRoom->gameObject().GetComponent<vel::Image>();
    // Copied by value before the click, because the flash changes the colour in place.
    const glm::vec4 normal = background->color;
    const std::string savedRoom = Modules::nameRoomOnline;
    dialog->ButtonCreateRoom();
    EXPECT_EQ(background->color, dialog->colorError);
    EXPECT_EQ(Modules::nameRoomOnline, savedRoom);
    // 70 frames are about 1.2 seconds, just past the end of the flash.
    RunFrames(70);
    EXPECT_EQ(background->color, normal) << "the flash lasts about a second";
    EXPECT_FALSE(manager_->client().InRoom());

    // A valid name is kept and saved, and creating opens the waiting room.
    dialog->inputNameRoom->setText(" Dunes ");
    dialog->ButtonCreateRoom();
    // The blanks around the name are trimmed, so " Dunes " is kept as "Dunes"; the same trimming
    // leaves nothing of a name made of spaces.
    EXPECT_EQ(Modules::nameRoomOnline, "Dunes");
    ASSERT_TRUE(Run([&] { return manager_->client().InRoom(); }));
    auto* room = MessageRoom::Current();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->gameObject().activeSelf());
    // Lets the waiting room refresh its texts before they are read.
    RunFrames(2);
    // One player of two: the game alone in its new room, so the competitor still has the
    // placeholder name and there is nobody to kick.
    EXPECT_EQ(room->textTitleMessage->text, "Dunes (1/2)");
    EXPECT_EQ(room->nameCompetitor->text, "COMPETITOR");
    EXPECT_FALSE(room->butKick->interactable);
}

}  // namespace
}  // namespace vel::test
