/*
 * Creates named scene objects under a given parent and fits them with UI components. Each creation
 * helper goes through Rect(), which makes the object and places it; the others add an image, text
 * or button on top and set its fields. The returned pointers let the caller adjust anchors,
 * colours or listeners afterwards.
 */
#pragma once
#include <functional>
#include <string>

#include "engine/Scene.h"
#include "engine/UI.h"

// Small helpers that the layout files build their screens with.
class UiBuilder {
 public:
  explicit UiBuilder(Scene& scene) : scene_(scene) {}

  RectTransform* Rect(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* o = scene_.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }

  RectTransform* Stretched(Transform* parent, const std::string& name) {
    // The zero position and size go in first, so whatever Stretch() sets has the last word.
    RectTransform* rt = Rect(parent, name, {0, 0}, {0, 0});
    rt->Stretch();
    return rt;
  }

  // A picture that takes the touches over it.
  Image* Picture(Transform* parent, const std::string& name, const std::string& sprite, Vector2 pos, Vector2 size,
                 Color color = Color::White()) {
    auto* img = Rect(parent, name, pos, size)->gameObject->AddComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    return img;
  }

  // A picture that lets touches through.
  Image* Decoration(Transform* parent, const std::string& name, const std::string& sprite, Vector2 pos, Vector2 size,
                    Color color = Color::White()) {
    Image* img = Picture(parent, name, sprite, pos, size, color);
    // Built as a normal picture, then switched off for touches, so artwork laid over a button does
    // not block it.
    img->raycastTarget = false;
    return img;
  }

  Text* Label(Transform* parent, const std::string& name, const std::string& text, Vector2 pos, Vector2 size,
              int fontSize, Color color = Color::White(), bool bold = false,
              TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* t = Rect(parent, name, pos, size)->gameObject->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    t->alignment = alignment;
    return t;
  }

  // A picture with a bold white word on it that answers a press.
  Button* MakeButton(Transform* parent, const std::string& name, const std::string& sprite, const std::string& label,
                     Vector2 pos, Vector2 size, int fontSize, std::function<void()> onClick = nullptr) {
    Image* img = Picture(parent, name, sprite, pos, size);
    auto* button = img->gameObject->AddComponent<Button>();
    // The word is a child centred on the picture at the same size: a 300 by 96 button gets a 300
    // by 96 label.
    Label(&img->gameObject->transform, "Label", label, {0, 0}, size, fontSize, Color::White(), true);
    // An empty function, the default, adds no listener; the caller can attach one later through
    // the returned button.
    if (onClick) button->AddListener(std::move(onClick));
    return button;
  }

  Scene& scene() { return scene_; }

 private:
  // Held by reference and not owned, so the scene must outlive this builder.
  Scene& scene_;
};
