// The run controller's booster buttons, the head-start lock and the return to the menu,
// on a small page built in code over a real preference store.
#include "game/flow/ButtonItemBuy.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/state/StateFixture.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace vel::test {
namespace {

// Drives the booster buttons of PageMainGame through clicks and rebuilds, and checks the results
// both on the buttons and in the static fields of Modules. SetUp makes an empty holder and one
// template button; the page fills the holder from the stock counts in Modules, and the helpers
// read lock, number and height back from whatever hangs there. As that state is shared, a test
// sets its stock first, then creates the buttons, and lifts the head-start lock only after that.
// Buttons are found afresh through Buttons() after a rebuild.
class PageMainGameTest : public StateTest {
  protected:
    // The base fixture is set up first, so the objects and Modules values below are laid on top of
    // its state.
    void SetUp() override {
        StateTest::SetUp();
        holder_ = vel::GameObject::Create("ContainButtonBuy");
        vel::GameObject* templates = vel::GameObject::Create("Templates");
        // The template sits under an inactive parent and outside the holder, so it is neither
        // active itself nor counted by Buttons().
        templates->SetActive(false);
        booster_ = vel::GameObject::Create("BoosterButton", &templates->transform());
        booster_->AddComponent<vel::RectTransform>();
        booster_->AddComponent<ButtonItemBuy>();
        // The helpers below find these children by name, so a renamed child here breaks Locked()
        // and Number().
        for (const char* child : {"Icon", "IconLock"})
            vel::GameObject::Create(child, &booster_->transform())->AddComponent<vel::Image>();
        vel::GameObject::Create("Number", &booster_->transform())->AddComponent<vel::Text>();
        vel::GameObject* lock = booster_->FindChild("IconLock");
        vel::GameObject::Create("Padlock", &lock->transform());

        vel::GameObject* pageObject = vel::GameObject::Create("Page");
        page_ = pageObject->AddComponent<PageMainGame>();
        // The page and Modules get the same holder, so code that reaches it by either route works
        // on one list of buttons.
        page_->containButtonBuy = holder_;
        page_->panelShowBuyItems = booster_;
        Modules::containButtonBuy = holder_;
        // Clicks count only with the guide off and the run in play, so these two values are the
        // base that the other tests build on.
        Modules::gameGuide = "NO";
        Modules::statusGame = StatusGame::play;
    }

    // The order is that of the holder's children, and the tests rely on it: with both kinds in
    // stock, index 0 is the head start and index 1 the score booster.
    [[nodiscard]] std::vector<ButtonItemBuy*> Buttons() const {
        std::vector<ButtonItemBuy*> out;
        // A replaced button can stay among the children until the next frame; leaving out those
        // marked as destroying gives the right list at once.
        for (const auto& c : holder_->children())
            if (!c->destroying()) out.push_back(c->GetComponent<ButtonItemBuy>());
        return out;
    }
    // Both signs must show for a locked button: the IconLock image enabled and the Padlock under
    // it active. One of them alone counts as unlocked.
    [[nodiscard]] static bool Locked(const ButtonItemBuy* b) {
        vel::GameObject* lock = b->gameObject().FindChild("IconLock");
        return lock->GetComponent<vel::Image>()->enabled() &&
               lock->FindChild("Padlock")->activeSelf();
    }
    [[nodiscard]] static std::string Number(const ButtonItemBuy* b) {
        return b->gameObject().FindChild("Number")->GetComponent<vel::Text>()->text;
    }
    // The slot is read from the anchored position: 0 for the first slot, 120 for the second.
    [[nodiscard]] static float Height(const ButtonItemBuy* b) {
        return b->gameObject().GetComponent<vel::RectTransform>()->anchoredPosition.y;
    }

    vel::GameObject* holder_ = nullptr;
    vel::GameObject* booster_ = nullptr;
    PageMainGame* page_ = nullptr;
};

// A slot belongs to the place in the list and not to the kind. With stock 0/3 the score booster
// stands at 0, with 1/4 it moves up to 120 because the head start takes the first slot. One page
// serves all cases, so each rebuild also has to clear the buttons of the case before.
TEST_F(PageMainGameTest, BoosterButtonsTakeTheSlotsOfTheKindsInStock) {
    struct Case {
        int headStarts, boosters;
        std::vector<std::pair<std::string, float>> buttons;  // code and slot height
    } cases[] = {
        {0, 0, {}},
        {2, 0, {{"headStart", 0.0f}}},
        {0, 3, {{"scoreBooster", 0.0f}}},
        {1, 4, {{"headStart", 0.0f}, {"scoreBooster", 120.0f}}},
    };
    for (const Case& c : cases) {
        Modules::totalHeadStart = c.headStarts;
        Modules::totalScoreBooster = c.boosters;
        // Set to true on purpose, so that the check for false below can pass only if the rebuild
        // itself puts the lock on.
        Modules::allowUseHoverbike = true;
        page_->ReCreateButtonItemBuys();
        const auto buttons = Buttons();
        // Stops the test on a wrong count, since the loop below reads both lists by the same
        // index.
        ASSERT_EQ(buttons.size(), c.buttons.size()) << c.headStarts << "/" << c.boosters;
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->codeItem, c.buttons[i].first);
            EXPECT_EQ(Height(buttons[i]), c.buttons[i].second) << buttons[i]->codeItem;
            EXPECT_EQ(buttons[i]->gameObject().name(),
                      c.buttons[i].first == "headStart" ? "ButtonHeadStart" : "ButtonScoreBooster");
        }
        EXPECT_FALSE(Modules::allowUseHoverbike) << "a run starts with the head start locked";
        vel::Engine::Get().Frame(1.0 / 60.0);  // the replaced buttons go
    }
}

TEST_F(PageMainGameTest, TheLockShowsOnHeadStartsOnlyAndGatesTheirUse) {
    // Two in stock, so that the button is still there after one use; using the last one closes it.
    Modules::totalHeadStart = 2;
    Modules::totalScoreBooster = 1;
    page_->CreateButtonItemBuys();
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    ButtonItemBuy* head = buttons[0];
    ButtonItemBuy* booster = buttons[1];
    EXPECT_TRUE(Locked(head));
    EXPECT_FALSE(Locked(booster)) << "only head starts wait for open sky";

    // The count must stay at 2 here: the click comes while the lock is on.
    head->ClickButton();
    EXPECT_EQ(Modules::totalHeadStart, 2) << "a locked head start is not used";

    // The setter is called instead of writing the field, because buttons that already exist must
    // change their lock without a rebuild.
    Modules::SetAllowHoverbike(true);
    EXPECT_FALSE(Locked(head));
    head->ClickButton();
    EXPECT_EQ(Modules::totalHeadStart, 1);
    // The label follows the stock: one use takes 2 to 1, and the text must say the same.
    EXPECT_EQ(Number(head), "1");

    Modules::SetAllowHoverbike(false);
    EXPECT_TRUE(Locked(head));
    // A button rebuilt while the lock holds shows it at once.
    page_->ReCreateButtonItemBuys();
    // The buttons are asked for again, as the pointers taken before belong to the replaced ones.
    // One head start is left, so it is still first.
    ASSERT_EQ(Buttons().front()->codeItem, "headStart");
    EXPECT_TRUE(Locked(Buttons().front()));
}

TEST_F(PageMainGameTest, BoostersAreIgnoredOutsidePlayAndDuringTheGuide) {
    Modules::LoadDataSave();  // as at start-up: the device's key guards what is stored
    Modules::totalHeadStart = 1;
    Modules::totalScoreBooster = 2;
    page_->CreateButtonItemBuys();
    // With the lock off, only the status or the guide can be the reason why a click below is
    // refused.
    Modules::SetAllowHoverbike(true);
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    ButtonItemBuy* head = buttons[0];
    ButtonItemBuy* booster = buttons[1];

    for (StatusGame s : {StatusGame::start, StatusGame::over, StatusGame::menu}) {
        Modules::statusGame = s;
        head->ClickButton();
        booster->ClickButton();
    }
    // Back in play, so that the guide at step 3 is the only thing left to stop the clicks.
    Modules::statusGame = StatusGame::play;
    Modules::gameGuide = "YES";
    Modules::stepGuide = 3;
    head->ClickButton();
    booster->ClickButton();
    // Eight clicks have been made by now, two in each of three statuses and two in the guide, and
    // neither count may have moved.
    EXPECT_EQ(Modules::totalHeadStart, 1);
    EXPECT_EQ(Modules::totalScoreBooster, 2);

    // The guide's last step asks for the head start; using it ends the guide for good.
    Modules::stepGuide = 5;
    head->ClickButton();
    EXPECT_EQ(Modules::totalHeadStart, 0);
    // One click has three effects: the stock goes from 1 to 0, the step from 5 to 6, and the guide
    // is switched off.
    EXPECT_EQ(Modules::stepGuide, 6);
    EXPECT_EQ(Modules::gameGuide, "NO");
    // The values are asked for again after Relaunch(), to show that the click stored them and did
    // not only change the fields in memory.
    Relaunch();
    EXPECT_EQ(Modules::gameGuide, "NO");
    EXPECT_EQ(Modules::totalHeadStart, 0) << "the used head start was stored";
}

TEST_F(PageMainGameTest, ClosingTheLowerButtonDropsTheOtherIntoItsSlot) {
    // One of each: the first click uses up the head start, and the score booster starts in the
    // upper slot at 120.
    Modules::totalHeadStart = 1;
    Modules::totalScoreBooster = 1;
    page_->CreateButtonItemBuys();
    Modules::SetAllowHoverbike(true);
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    buttons[0]->ClickButton();  // the last head start: the button closes
    // The move from 120 to 0 has to happen within the click itself, as no frame is run in between.
    EXPECT_EQ(Height(buttons[1]), 0.0f);
    // A second click on the closed button must not take the count below 0.
    buttons[0]->ClickButton();
    EXPECT_EQ(Modules::totalHeadStart, 0) << "an empty button changes nothing";
}

// Each field gets a value other than the one expected after the reset, so a field that the reset
// forgets fails its check.
TEST_F(PageMainGameTest, ReturnToTheMenuRestoresTheRunFields) {
    Modules::totalHeadStart = 1;
    page_->CreateButtonItemBuys();
    Modules::statusGame = StatusGame::over;
    Modules::speedGame = 1.4f;
    Modules::speedAddMoreUse = 2.0f;
    Modules::coinPlayer = 37;
    Modules::scorePlayer = 5120.0f;
    Modules::xPointPlayer = 4;
    Modules::numberXpoint = 3;
    Modules::useMagnet = Modules::useRocket = Modules::useSkis = Modules::useBonus = true;
    // The menu wants this true, while a rebuild of the buttons for a run leaves it false.
    Modules::allowUseHoverbike = false;
    Modules::distanceEnemy = 2;
    Modules::timeSaveMe = 3;
    Modules::startViewOnline = true;
    vel::Text* multiplier = vel::GameObject::Create("XPoint")->AddComponent<vel::Text>();
    // The reset has to write the shown text as well as the number, so a label is handed to Modules
    // to be read back as "x1".
    Modules::textXPointPlay = multiplier;
    vel::Time::setTimeScale(0.0f);  // left from pause

    page_->ResetGame(false);

    EXPECT_EQ(Modules::statusGame, StatusGame::menu);
    EXPECT_FLOAT_EQ(Modules::speedGame, 0.78f);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
    EXPECT_EQ(Modules::coinPlayer, 0);
    EXPECT_EQ(Modules::scorePlayer, 0.0f);
    EXPECT_EQ(Modules::xPointPlayer, 1);
    EXPECT_EQ(Modules::numberXpoint, 1);
    // The four flags are checked together: one left on is enough to fail.
    EXPECT_FALSE(Modules::useMagnet || Modules::useRocket || Modules::useSkis || Modules::useBonus);
    EXPECT_TRUE(Modules::allowUseHoverbike);
    EXPECT_EQ(Modules::distanceEnemy, 1);
    EXPECT_EQ(Modules::timeSaveMe, 0);
    EXPECT_FALSE(Modules::startViewOnline);
    EXPECT_EQ(multiplier->text, "x1");
    EXPECT_EQ(vel::Time::timeScale(), 1.0f);
    // No frame is needed before this, because Buttons() already skips those that are being
    // destroyed.
    EXPECT_TRUE(Buttons().empty()) << "no booster buttons on the menu";
}

}  // namespace
}  // namespace vel::test
