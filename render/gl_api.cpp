/*
 * Fills the table of OpenGL function pointers by expanding one block of code for each row of
 * QUORVEL_GL_FUNCTIONS. A name that lookup does not find leaves its member null, and the rows
 * after it are still tried, so the result is false with the first such name kept.
 */
#include "render/gl_api.h"

#include <cstring>

namespace quorvel::gl {

bool Load(Api& api, ProcLookup lookup, const char*& missing) {
    // Later points at a string literal, so the name stays valid after the call.
    missing = nullptr;
#define QUORVEL_GL_LOAD(name, result, parameters)                                                        \
    {                                                                                                    \
        static constexpr const char* full = "gl" #name;                                                  \
        void* found = lookup(full);                                                                      \
        if (found == nullptr && missing == nullptr)                                                      \
            missing = full;                                                                              \
        /* Entry points come back as data pointers; their real type is the row's. */                    \
        static_assert(sizeof(api.name) == sizeof(found));                                                \
        std::memcpy(&api.name, &found, sizeof(found));                                                   \
    }
    QUORVEL_GL_FUNCTIONS(QUORVEL_GL_LOAD)
#undef QUORVEL_GL_LOAD
    return missing == nullptr;
}

} // namespace quorvel::gl
