// Off-screen framebuffers with a colour texture and a depth buffer.
#include "platform/render/RenderTexture.hpp"

#include "platform/io/Log.hpp"
#include "platform/render/detail/GlContext.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vel {

// Manages a framebuffer whose GL objects are made lazily: Create only records the size, and the
// first Bind with a live context allocates. The context's generation number ties the handles to
// the context that made them, so Bind builds new ones after a context change. A caller binds,
// draws, then calls MarkRendered; only then does ReadPixelsRGB return the image.
std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    assert(width > 0 && height > 0 && "RenderTexture::Create needs a positive size");
    auto rt = std::shared_ptr<RenderTexture>(new RenderTexture());
    rt->width_ = std::max(width, 1);
    rt->height_ = std::max(height, 1);
    return rt;
}

RenderTexture::~RenderTexture() {
    // Handles from an earlier context are left alone, because the same numbers could name other
    // objects in the current one.
    if (fbo_ != 0 && detail::HandleValid(generation_)) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
    }
}

bool RenderTexture::Bind() {
    const detail::GlContext& gl = detail::CurrentGl();
    if (!gl.alive) return false;
    if (fbo_ == 0 || generation_ != gl.generation) {
        // The old handles are forgotten, not deleted, since they belong to another context. A past
        // failure is cleared too, which gives the new context a fresh try.
        fbo_ = color_ = depth_ = 0;
        failed_ = false;
        generation_ = gl.generation;
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            log::Warn("Render", "render texture {}x{} incomplete (status 0x{:x})", width_,
                      height_, status);
            // Remembered so that later calls return false without allocating or warning again
            // until the generation changes.
            failed_ = true;
        }
    }
    if (failed_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void RenderTexture::MarkRendered() { renderedGeneration_ = detail::CurrentGl().generation; }

bool RenderTexture::rendered() const {
    // After Bind rebuilds for a new context, generation_ moves ahead of renderedGeneration_, so
    // this stays false until MarkRendered is called again.
    return fbo_ != 0 && renderedGeneration_ == generation_ && detail::HandleValid(generation_);
}

std::vector<uint8_t> RenderTexture::ReadPixelsRGB(bool topRowFirst) const {
    const size_t row = size_t(width_) * 3;
    std::vector<uint8_t> out(row * size_t(height_), 0);
    // Without a rendered image the caller still gets a full-sized buffer, all black.
    if (!rendered()) return out;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    for (int y = 0; y < height_; ++y) {
        // OpenGL returns the bottom row first. With a height of 4 and topRowFirst, row 0 goes to 3
        // and row 3 to 0.
        int dst = topRowFirst ? height_ - 1 - y : y;
        for (int x = 0; x < width_; ++x) {
            std::memcpy(&out[size_t(dst) * row + size_t(x) * 3],
                        &rgba[(size_t(y) * size_t(width_) + size_t(x)) * 4], 3);
        }
    }
    return out;
}

}  // namespace vel
