// A clean game-wide state on a real preference store in a temporary folder.
#pragma once

#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "game/state/SaveLoadData.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Random.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/PrefsStore.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

namespace vel::test {

class StateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("vd-state-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        vel::Engine::Get().Reset();
        vel::Device::Reset();
        vel::Device::SetDeviceId("a1b2c3d4e5f6");
        vel::Device::SetSystemLanguage("English");
        SetToday(2024, 5, 10);
        vel::Random::Seed(7);
        ASSERT_TRUE(vel::PrefsStore::Open(dir_));
        AllLanguages::Reset();
        ASSERT_TRUE(AllLanguages::Load(std::filesystem::path(VELMORA_SOURCE_DIR) / "data" /
                                       "localization" / "languages.json"));
        StartProcess();
    }
    void TearDown() override {
        vel::PrefsStore::Close();
        vel::Engine::Get().Reset();
        Modules::ResetToDefaults();
        SaveLoadData::khoaBiMat = SaveLoadData::kInitialKey;
        std::filesystem::remove_all(dir_);
    }

    // The state of a freshly started process; the store is read back from disk, so
    // only what was flushed survives.
    void StartProcess() {
        Modules::ResetToDefaults();
        SaveLoadData::khoaBiMat = SaveLoadData::kInitialKey;
        vel::PrefsStore::Close();
        ASSERT_TRUE(vel::PrefsStore::Open(dir_));
    }
    // A restart followed by the start-up load.
    void Relaunch() {
        StartProcess();
        Modules::LoadDataSave();
    }
    static void SetToday(int year, int month, int day) {
        vel::Device::SetClock(vel::DateTime{year, month, day, 12, 0, 0});
    }

    std::filesystem::path dir_;
};

}  // namespace vel::test
