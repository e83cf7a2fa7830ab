#pragma once
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/UI.h"

// A question with YES and NO over whatever screen asked it, for the steps that
// cannot be undone. YES is the default answer (a key that confirms presses it);
// the back key answers NO.
class PopupConfirmHUD : public Behaviour {
 public:
  Text* TxtQuestion = nullptr;
  Image* Background = nullptr;
  bool IsActive = false;

  void Update() override;
  // Shows `question`; `onYes` runs after YES, `onNo` after NO or the back key.
  // The popup is gone before either runs.
  void Ask(const std::string& question, std::function<void()> onYes, std::function<void()> onNo);
  void OnPressYes();
  void OnPressNo();
  // The default button.
  void PressDefault() { OnPressYes(); }
  void UpdateBackground(const std::string& sprite);

 private:
  void Close();
  std::function<void()> onYes_;
  std::function<void()> onNo_;
};
