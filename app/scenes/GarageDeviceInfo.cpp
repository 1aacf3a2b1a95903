#include "app/scenes/GarageDeviceInfo.h"

#include <string>

#include "engine/Engine.h"
#include "engine/QualitySettings.h"
#include "engine/Screen.h"

#if defined(VORN_HAS_DESKTOP) && __has_include("engine/desktop/DesktopBackend.h")
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/GlFunctions.h"
#define VORN_DEVICE_FACTS_GL 1
#endif

#ifndef VORN_VERSION
#define VORN_VERSION "0.0.0"
#endif
#ifndef VORN_GIT_REV
#define VORN_GIT_REV ""
#endif
#ifndef VORN_BUILD_TYPE
#define VORN_BUILD_TYPE ""
#endif

namespace vorn {

std::string BuildIdentity() {
    std::string id = VORN_VERSION;
    for (const char* part : {VORN_GIT_REV, VORN_BUILD_TYPE})
        if (*part) id += std::string(" ") + part;
    return id;
}

DeviceFacts ReadDeviceFacts() {
    DeviceFacts f;
    f.quality = std::string(QualitySettings::Name(QualitySettings::GetQualityLevel()));
    f.build = BuildIdentity();
    f.width = Screen::width();
    f.height = Screen::height();
#ifdef VORN_DEVICE_FACTS_GL
    Engine* engine = Engine::Current();
    auto* desktop = engine ? dynamic_cast<DesktopBackend*>(&engine->backend()) : nullptr;
    if (!desktop || !gl::GetString) return f;
    auto text = [](GLenum name) {
        const GLubyte* s = gl::GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("unknown");
    };
    f.type = "OpenGLCore";
    f.version = text(GL_VERSION);
    f.vendor = text(GL_VENDOR);
    f.renderer = desktop->glRenderer();
    // Our renderer draws into render targets (shadows, screenshots) and casts shadows; it draws
    // on the main thread, without instancing and without texture copies.
    f.renderTextures = true;
    f.shadows = true;
    f.shaderLevel = 33;
    GLint targets = 0;
    if (gl::GetIntegerv) gl::GetIntegerv(GL_MAX_DRAW_BUFFERS, &targets);
    f.renderTargets = int(targets);
    f.width = desktop->drawableWidth();
    f.height = desktop->drawableHeight();
#endif
    return f;
}

}  // namespace vorn
