#include "web/BrowserPage.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"

// clang-format off
EM_JS(void, CallPageHook, (const char* name, double value), {
  var hook = Module[UTF8ToString(name)];
  if (hook) hook(value);
});
// clang-format on

void SignalFirstFrame(double milliseconds) { CallPageHook("onFirstFrame", milliseconds); }

void SignalGameEnded(int status) { CallPageHook("onGameEnded", status); }

// The browser's back gesture, caught by the page, does what the back key does: Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void ginrummy_back() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

// Where the active objects of this name are, in the page's CSS pixels, as a
// JSON list of [x, y] (buttons only while they can be pressed): the page's
// tests click through the game with it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ginrummy_find(const char* name) {
  static std::string json;
  json = "[";
  Scene* scene = Scene::Current();
  const double ratio = emscripten_get_device_pixel_ratio();
  for (GameObject* object : scene ? scene->Objects() : std::vector<GameObject*>{}) {
    if (object->name != name || !object->activeInHierarchy()) continue;
    if (auto* button = object->GetComponent<Button>(); button && !button->IsInteractable()) continue;
    Vector2 p;
    if (auto* rt = object->GetComponent<RectTransform>())
      p = scene->CanvasToScreen(rt->WorldRect().center());
    else
      p = Camera::WorldToScreen(object->transform.position());
    char point[64];
    std::snprintf(point, sizeof point, "%s[%.1f,%.1f]", json.size() > 1 ? "," : "", p.x / ratio, p.y / ratio);
    json += point;
  }
  json += "]";
  return json.c_str();
}
