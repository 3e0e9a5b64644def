// The application object: its title, the message loop that gives every form
// the dialog keys (Tab, Enter, Esc, Alt+letter), and the error box that shows
// whatever exception ended an event handler.
#pragma once

#include <windows.h>

#include <string>

namespace win {

class Form;

class Application {
 public:
  // Keeps DLLs to the system folder, then loads the common controls the
  // forms use.
  void Initialize();

  // Caption of the error boxes.
  std::string Title;

  // The first form created; closing it ends the message loop.
  Form* MainForm = nullptr;

  // Shows the main form and runs the message loop until it closes.
  // Returns the exit code the loop ended with.
  int Run(int showCommand = SW_SHOWNORMAL);

  // Hands one message to its form's dialog keys, or translates and
  // dispatches it.
  void ProcessMessage(MSG& msg);

  // Handles every message already queued; false once the loop should end.
  bool ProcessMessages();

  // The error box for the exception being handled; call inside a catch block.
  void HandleException() noexcept;
  // The error box for a message: stop icon, OK button, caption Title.
  void ShowException(const std::string& message) noexcept;

  void Terminate() { PostQuitMessage(0); }
};

extern Application App;

}  // namespace win
