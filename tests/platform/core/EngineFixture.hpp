// A clean engine per test, and a helper to run frames at a fixed rate.
#pragma once

#include "platform/core/Engine.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/Time.hpp"

#include <gtest/gtest.h>

namespace vel::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    static void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(dt);
    }
};

}  // namespace vel::test
