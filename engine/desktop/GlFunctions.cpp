/*
 * Defines the GL function pointers, null until Load fills them through the caller's lookup. The
 * same table makes the definitions and the lookups, so the two cannot drift apart.
 */
#include "engine/desktop/GlFunctions.h"

#include "engine/Log.h"

namespace vorn::gl {

#define VORN_GL_DEFINE(type, name, symbol) type name = nullptr;
VORN_GL_FUNCTIONS(VORN_GL_DEFINE)
#undef VORN_GL_DEFINE

bool Load(void* (*getProcAddress)(const char*)) {
    // Turns false at the first missing symbol, which also keeps later misses out of the log; the
    // remaining pointers are still looked up.
    bool ok = true;
#define VORN_GL_LOAD(type, name, symbol)                         \
    name = reinterpret_cast<type>(getProcAddress(#symbol));      \
    if (!name && ok) {                                           \
        Log::Error("OpenGL entry point {} is missing", #symbol); \
        ok = false;                                              \
    }
    VORN_GL_FUNCTIONS(VORN_GL_LOAD)
#undef VORN_GL_LOAD
    return ok;
}

}  // namespace vorn::gl
