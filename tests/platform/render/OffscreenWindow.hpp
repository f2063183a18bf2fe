// A real window for rendering tests: SDL's offscreen driver when there is no display.
#pragma once

#include "platform/core/Engine.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Window.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vel::test {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        RenderSettings::Reset();
        WindowDesc desc;
        desc.vsync = false;
        if (!window_.Open(desc)) {
            GTEST_SKIP() << "no GL context could be created (" << window_.error()
                         << "); rendering tests need Mesa or a GPU";
        }
        renderer_ = std::make_unique<Renderer>(&window_);
    }
    void TearDown() override {
        Engine::Get().Reset();
        renderer_.reset();
        window_.Close();
    }
    // The window's pixel at (x, y) from the bottom left, RGB.
    static glm::ivec3 Pixel(const std::vector<uint8_t>& rgba, int w, int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    Window window_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace vel::test
