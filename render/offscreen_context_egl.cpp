// The offscreen context on systems with Mesa: EGL without a window system, or OSMesa loaded at
// run time where EGL gives nothing, so that a missing OSMesa costs only the fallback.
#ifndef _WIN32

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <array>
#include <vector>

#include "render/offscreen_context.h"

namespace quorvel {

namespace {

// Takes the code instead of asking for it, because eglGetError resets the error as it reads it:
// callers ask once, straight after the call that failed.
std::string EglErrorText(EGLint error) {
    switch (error) {
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    default:
        // In decimal, while EGL's headers write these codes in hexadecimal: 0x3002 shows as 12290.
        return "EGL error " + std::to_string(error);
    }
}

// Finds whole names in a list separated by spaces, since one extension's name can begin another's.
// Looking for "EGL_A" in "EGL_AB EGL_A" passes over the hit at 0, which a B follows, and takes the
// one at 7.
bool HasExtension(const char* list, std::string_view name) {
    // eglQueryString gives null when it fails, which counts here as no extensions.
    if (list == nullptr)
        return false;
    const std::string_view all(list);
    for (std::size_t at = all.find(name); at != std::string_view::npos; at = all.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' '))
            return true;
    }
    return false;
}

void* EglLookup(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Needs the context current and GetString loaded, so both Open methods call it after gl::Load.
std::string RendererName(const gl::Api& api) {
    const unsigned char* name = api.GetString(gl::kRenderer);
    return name == nullptr ? std::string("an unnamed renderer") : std::string(reinterpret_cast<const char*>(name));
}

// Owns one EGL context and, where the driver needs it, a surface, but not the display. Open may
// stop at any step: the handles set so far tell the destructor what to undo, so a failed object
// only has to be dropped.
class EglContext final : public OffscreenContext {
public:
    ~EglContext() override {
        if (m_display == EGL_NO_DISPLAY)
            return;
        // EGL puts off destroying a context that is still current, so it is released first. This
        // releases it on the calling thread, which should be the one that opened it.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(m_display, m_surface);
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, m_context);
        // The display stays initialised: EGL hands the same one to the next context of this
        // process, and terminating it unloads the driver, whose memory would then look lost
        // to a leak checker.
    }

    // OpenGL ES 3 on display; false with why in fault.
    bool Open(EGLDisplay display, const char* platform, std::string& fault) {
        m_display = display;
        EGLint major = 0;
        EGLint minor = 0;
        if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
            // Back to none, so that the destructor makes no calls on a display that was not
            // initialised.
            m_display = EGL_NO_DISPLAY;
            fault = std::string(platform) + " display: " + EglErrorText(eglGetError());
            return false;
        }
        // The bound API is state of the thread that eglCreateContext reads, so this has to come
        // before it.
        if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
            fault = std::string(platform) + ": no OpenGL ES";
            return false;
        }
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        const std::array<EGLint, 3> contextAttributes{EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        // With both extensions there, config stays null, which stands for no configuration, and
        // m_surface stays EGL_NO_SURFACE. With just one of them missing, a configuration and a
        // pbuffer are made.
        EGLConfig config = nullptr;
        if (!HasExtension(extensions, "EGL_KHR_no_config_context") ||
            !HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
            // Without those, a tiny pbuffer to be current on; the drawing goes to a framebuffer.
            const std::array<EGLint, 7> wanted{EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                               EGL_PBUFFER_BIT, EGL_NONE};
            EGLint found = 0;
            // No match is still a success to EGL, so the number found is checked as well.
            if (eglChooseConfig(display, wanted.data(), &config, 1, &found) != EGL_TRUE || found < 1) {
                fault = std::string(platform) + ": no configuration for OpenGL ES 3";
                return false;
            }
            const std::array<EGLint, 5> size{EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            m_surface = eglCreatePbufferSurface(display, config, size.data());
            if (m_surface == EGL_NO_SURFACE) {
                fault = std::string(platform) + " surface: " + EglErrorText(eglGetError());
                return false;
            }
        }
        m_context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes.data());
        if (m_context == EGL_NO_CONTEXT) {
            fault = std::string(platform) + " OpenGL ES 3 context: " + EglErrorText(eglGetError());
            return false;
        }
        if (eglMakeCurrent(display, m_surface, m_surface, m_context) != EGL_TRUE) {
            fault = std::string(platform) + " context not current: " + EglErrorText(eglGetError());
            return false;
        }
        const char* missing = nullptr;
        // Comes after eglMakeCurrent so that the entry points can be used at once. Load sets
        // missing whenever it returns false, so the message has a name to add.
        if (!gl::Load(m_gl, EglLookup, missing)) {
            fault = std::string(platform) + ": no " + missing;
            return false;
        }
        // Tells callers to use the ES form of the shaders' first lines.
        m_es = true;
        m_description = std::string(platform) + ", " + RendererName(m_gl);
        return true;
    }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
};

// Tries the surfaceless platform, then the devices in EGL's order, and returns the first context
// that opens. Each failure's reason is collected; fault is written only when nothing opened.
std::unique_ptr<OffscreenContext> MakeEgl(std::string& fault) {
    // Asked without a display, this gives the client's own extensions, which tell what kinds of
    // display can be had before one exists.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr || !HasExtension(client, "EGL_EXT_platform_base")) {
        fault = "EGL: no platform displays";
        return nullptr;
    }
    std::vector<std::string> faults;
    if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        // A new object for each attempt: when Open fails, it is destroyed at the end of its block
        // and frees what it had made.
        auto context = std::make_unique<EglContext>();
        std::string why;
        if (context->Open(getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr),
                          "EGL surfaceless", why))
            return context;
        faults.push_back(why);
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (queryDevices != nullptr && HasExtension(client, "EGL_EXT_platform_device")) {
        // At most 8 devices are tried. EGL is told the array's size and writes no more, and count
        // says how many it wrote, so the loop stays inside the array.
        std::array<EGLDeviceEXT, 8> devices{};
        EGLint count = 0;
        if (queryDevices(static_cast<EGLint>(devices.size()), devices.data(), &count) == EGL_TRUE) {
            for (EGLint d = 0; d < count; ++d) {
                auto context = std::make_unique<EglContext>();
                std::string why;
                if (context->Open(getDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<std::size_t>(d)], nullptr),
                                  "EGL device", why))
                    return context;
                faults.push_back(why);
            }
        }
    }
    if (faults.empty())
        faults.emplace_back("EGL: neither the surfaceless platform nor devices");
    // Joins the reasons into one line, such as "EGL surfaceless display: EGL_NOT_INITIALIZED; EGL
    // device: no OpenGL ES".
    fault.clear();
    for (const std::string& why : faults)
        fault += (fault.empty() ? "" : "; ") + why;
    return nullptr;
}

// The little of OSMesa's interface the context needs, as its header gives it.
constexpr int kOsMesaRgba = 0x1908;
// This and the following names ending in Bits, Profile and Version are keys in the attribute list,
// each followed there by its value.
constexpr int kOsMesaFormat = 0x22;
constexpr int kOsMesaDepthBits = 0x30;
constexpr int kOsMesaProfile = 0x33;
constexpr int kOsMesaCoreProfile = 0x34;
constexpr int kOsMesaMajorVersion = 0x36;
constexpr int kOsMesaMinorVersion = 0x37;
using OsMesaContextHandle = void*;
using CreateAttribs = OsMesaContextHandle (*)(const int* attributes, OsMesaContextHandle share);
using MakeCurrent = unsigned char (*)(OsMesaContextHandle context, void* buffer, unsigned type, int width,
                                      int height);
using DestroyContext = void (*)(OsMesaContextHandle context);
using GetProcAddress = void* (*)(const char* name);

// gl::ProcLookup is a bare function pointer and cannot carry state, so the address found with
// dlsym is kept here for OsMesaLookup. Open sets it before calling gl::Load.
GetProcAddress g_osMesaLookup = nullptr;

void* OsMesaLookup(const char* name) {
    return g_osMesaLookup(name);
}

class OsMesaContext final : public OffscreenContext {
public:
    ~OsMesaContext() override {
        // m_context is set only after both function pointers were found, so past this check they
        // can be called.
        if (m_context == nullptr)
            return;
        // Let go of the buffer first: a context destroyed while current keeps its framebuffer.
        m_makeCurrent(nullptr, nullptr, 0, 0, 0);
        m_destroy(m_context);
        // The library stays loaded: the driver may have left threads or handlers behind.
    }

    bool Open(std::string& fault) {
        // RTLD_LOCAL keeps the library's OpenGL names from clashing with those of another one in
        // the process; RTLD_NOW makes unresolved symbols fail here instead of at a later call.
        void* library = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            fault = "OSMesa: libOSMesa.so.8 is not installed";
            return false;
        }
        auto create = reinterpret_cast<CreateAttribs>(dlsym(library, "OSMesaCreateContextAttribs"));
        m_makeCurrent = reinterpret_cast<MakeCurrent>(dlsym(library, "OSMesaMakeCurrent"));
        m_destroy = reinterpret_cast<DestroyContext>(dlsym(library, "OSMesaDestroyContext"));
        g_osMesaLookup = reinterpret_cast<GetProcAddress>(dlsym(library, "OSMesaGetProcAddress"));
        if (create == nullptr || m_makeCurrent == nullptr || m_destroy == nullptr || g_osMesaLookup == nullptr) {
            fault = "OSMesa: the library lacks OSMesaCreateContextAttribs";
            return false;
        }
        // Five pairs of key and value and the closing 0 make the 11 entries.
        const std::array<int, 11> attributes{kOsMesaFormat,       kOsMesaRgba, kOsMesaDepthBits,    24,
                                             kOsMesaProfile,      kOsMesaCoreProfile,
                                             kOsMesaMajorVersion, 3,           kOsMesaMinorVersion, 3,
                                             0};
        m_context = create(attributes.data(), nullptr);
        if (m_context == nullptr) {
            fault = "OSMesa: no OpenGL 3.3 core context";
            return false;
        }
        // The pictures go to a framebuffer of their own; the context only needs some buffer.
        if (m_makeCurrent(m_context, m_pixel.data(), gl::kUnsignedByte, 1, 1) == 0) {
            fault = "OSMesa: the context cannot be made current";
            return false;
        }
        const char* missing = nullptr;
        if (!gl::Load(m_gl, OsMesaLookup, missing)) {
            fault = std::string("OSMesa: no ") + missing;
            return false;
        }
        // The context is desktop OpenGL 3.3 core, so the shaders take the form for that.
        m_es = false;
        m_description = "OSMesa, " + RendererName(m_gl);
        return true;
    }

private:
    OsMesaContextHandle m_context = nullptr;
    MakeCurrent m_makeCurrent = nullptr;
    DestroyContext m_destroy = nullptr;
    // OSMesa keeps the address given to OSMesaMakeCurrent, so this must live as long as the
    // context is current. One pixel of four bytes is enough for the 1x1 size passed.
    std::array<unsigned char, 4> m_pixel{};
};

} // namespace

// Any falls through to OSMesa when EGL fails, Egl stops there, and OsMesa skips EGL. fault is
// written only when null is returned.
std::unique_ptr<OffscreenContext> OffscreenContext::Create(ContextSource source, std::string& fault) {
    std::string eglFault;
    if (source != ContextSource::OsMesa) {
        if (auto context = MakeEgl(eglFault))
            return context;
        if (source == ContextSource::Egl) {
            fault = "no OpenGL without a window: " + eglFault;
            return nullptr;
        }
    }
    auto context = std::make_unique<OsMesaContext>();
    std::string osMesaFault;
    if (context->Open(osMesaFault))
        return context;
    // eglFault is empty when EGL was not tried, and the line then gives OSMesa's reason alone;
    // otherwise EGL's comes first.
    fault = "no OpenGL without a window: " + (eglFault.empty() ? "" : eglFault + "; ") + osMesaFault;
    return nullptr;
}

} // namespace quorvel

#endif
