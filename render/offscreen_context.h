// An OpenGL context that draws into memory alone: no window, no display server, no GPU needed.
#pragma once

#include <memory>
#include <string>

#include "render/gl_api.h"

namespace quorvel {

// Where the context comes from. Any tries EGL first (Mesa's surfaceless platform, then an EGL
// device), then OSMesa.
enum class ContextSource { Any, Egl, OsMesa };

class OffscreenContext {
public:
    virtual ~OffscreenContext() = default;

    // A context made current on the calling thread, with every entry point loaded; nothing when
    // none can be made, with why in fault (one line).
    static std::unique_ptr<OffscreenContext> Create(ContextSource source, std::string& fault);

    const gl::Api& Gl() const { return m_gl; }
    // OpenGL ES 3 (true) or OpenGL 3.3 core (false): the shaders' first lines differ.
    bool Es() const { return m_es; }
    // Where the context came from and what draws, e.g. "EGL surfaceless, llvmpipe (LLVM 15.0.6)".
    const std::string& Description() const { return m_description; }

protected:
    OffscreenContext() = default;
    gl::Api m_gl;
    bool m_es = false;
    std::string m_description;
};

} // namespace quorvel
