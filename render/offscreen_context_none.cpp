// Where neither EGL nor OSMesa is there to be had: every attempt tells why.
#ifdef _WIN32

#include "render/offscreen_context.h"

namespace quorvel {

std::unique_ptr<OffscreenContext> OffscreenContext::Create(ContextSource /*source*/, std::string& fault) {
    fault = "drawing without a window needs EGL or OSMesa, which this Windows build does not have";
    return nullptr;
}

} // namespace quorvel

#endif
