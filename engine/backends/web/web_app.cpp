// The browser's main loop. Input arrives through html5 callbacks between frames and is queued in
// the engine's input feed; each animation frame runs one engine frame and renders into the WebGL2
// context, which the GL ES 3.0 renderer draws into unchanged.
#include "engine/backends/web/web_app.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/backends/gles/renderer.h"
#include "engine/core/input/input_feed.h"
#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kMouseFinger = 0;

struct WebLoop {
    std::unique_ptr<IRenderer> renderer;
    double last = 0;
    double dpr = 1;
    int width = 0, height = 0;
    std::map<long, int> fingers;  // browser touch identifier -> engine finger slot
    bool mouseDown = false;
};

WebLoop& Loop() {
    static WebLoop loop;
    return loop;
}

void UpdateSize() {
    WebLoop& l = Loop();
    l.dpr = std::max(1.0, emscripten_get_device_pixel_ratio());
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    if (w != l.width || h != l.height) {
        l.width = w;
        l.height = h;
        Screen::SetSize(w, h, float(96.0 * l.dpr));
    }
}

// CSS pixels relative to the canvas to framebuffer pixels with the origin bottom-left.
glm::vec2 ToScreen(double cssX, double cssY) {
    const WebLoop& l = Loop();
    return {float(cssX * l.dpr), float(l.height - cssY * l.dpr)};
}

int SlotFor(long identifier) {
    auto& fingers = Loop().fingers;
    auto it = fingers.find(identifier);
    if (it != fingers.end()) return it->second;
    int slot = 1;  // finger 0 is the mouse's
    for (bool used = true; used; ++slot) {
        used = false;
        for (auto& [id, s] : fingers) used |= s == slot;
        if (!used) break;
    }
    fingers[identifier] = slot;
    return slot;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        glm::vec2 p = ToScreen(double(t.targetX), double(t.targetY));
        int slot = SlotFor(t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            InputFeed::FingerDown(slot, p);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            InputFeed::FingerMove(slot, p);
        } else {
            InputFeed::FingerUp(slot, p);
            Loop().fingers.erase(t.identifier);
        }
    }
    return EM_TRUE;  // no synthetic mouse events, no scrolling or zooming
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    glm::vec2 p = ToScreen(double(e->targetX), double(e->targetY));
    InputFeed::MouseMove(p);
    int button = e->button == 0 ? 0 : e->button == 2 ? 1 : 2;
    WebLoop& l = Loop();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        InputFeed::MouseButton(button, true);
        // The left button doubles as a finger so touch-driven play works with a mouse.
        if (button == 0) {
            InputFeed::FingerDown(kMouseFinger, p);
            l.mouseDown = true;
        }
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        InputFeed::MouseButton(button, false);
        if (button == 0 && l.mouseDown) {
            InputFeed::FingerUp(kMouseFinger, p);
            l.mouseDown = false;
        }
    } else if (l.mouseDown) {
        InputFeed::FingerMove(kMouseFinger, p);
    }
    return EM_TRUE;
}

void BackKey() {
    // The first back press only closes the keyboard of a field being edited.
    if (InputField* f = UI::Focused())
        f->EndEdit();
    else
        InputFeed::BackKey();
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "GoBack") == 0) {
        if (!e->repeat) BackKey();
        return EM_TRUE;
    }
    InputField* f = UI::Focused();
    if (!f) return EM_FALSE;
    if (std::strcmp(e->key, "Backspace") == 0) {
        f->Backspace();
    } else if (std::strcmp(e->key, "Enter") == 0) {
        f->EndEdit();
    } else if (std::strlen(e->key) > 0 && !e->ctrlKey && !e->metaKey &&
               (std::strlen(e->key) == 1 || static_cast<unsigned char>(e->key[0]) >= 0x80)) {
        f->Type(e->key);  // one character, UTF-8
    } else {
        return EM_FALSE;
    }
    return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    InputFeed::CancelAll();
    return EM_FALSE;
}

void Frame() {
    WebLoop& l = Loop();
    UpdateSize();
    const double now = emscripten_get_now();
    float dt = float((now - l.last) / 1000.0);
    l.last = now;
    // A tab in the background gets no frames; coming back must not fast-forward the match.
    dt = std::clamp(dt, 0.0f, 0.1f);
    World::Get().Frame(dt);
    l.renderer->Render(l.width, l.height);
}

// clang-format off
EM_JS(void, mower_js_no_webgl2, (), {
    if (typeof Module !== "undefined" && Module.onNoWebGL2) Module.onNoWebGL2();
});
// The browser's back button: a history entry of our own, turned into the back key when popped.
EM_JS(void, mower_js_trap_history_back, (), {
    try {
        history.pushState({mower: 1}, "");
        window.addEventListener("popstate", function() {
            history.pushState({mower: 1}, "");
            Module._mower_web_back();
        });
    } catch (e) {}
});
// clang-format on

}  // namespace

bool StartWebLoop() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_TRUE;  // the test's screenshot reads the canvas between frames
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
    if (ctx <= 0) {
        Log::Error("web: WebGL2 is not available");
        mower_js_no_webgl2();
        return false;
    }
    emscripten_webgl_make_context_current(ctx);
    UpdateSize();

    // A player's session follows the system clock.
    UseRealWallClock(true);
    WebLoop& l = Loop();
    l.renderer = MakeGlesRenderer();
    if (!l.renderer->Init()) {
        mower_js_no_webgl2();
        return false;
    }
    Application::RunBootSteps();
    SceneManager::LoadScene(0);
    World::Get().ApplyLoadNow();

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    mower_js_trap_history_back();

    l.last = emscripten_get_now();
    emscripten_set_main_loop(Frame, 0, 0);
    return true;
}

}  // namespace mower

extern "C" EMSCRIPTEN_KEEPALIVE void mower_web_back() {
    mower::BackKey();
}
