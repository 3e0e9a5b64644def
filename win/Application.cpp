#include "win/Application.h"

#include <commctrl.h>

#include <exception>
#include <stdexcept>

#include "rtl/Errors.h"
#include "win/Form.h"
#include "win/MessageDialog.h"
#include "win/SystemFunction.h"

namespace win {

Application App;

void Application::Initialize() {
  // The common controls are loaded here rather than imported: an imported
  // DLL, and what it imports in turn (the theme library), would be looked
  // for beside the program before any code of ours could say otherwise.
  RestrictDllSearch();
  HMODULE module = LoadSystemLibrary("comctl32.dll");
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = module ? reinterpret_cast<InitFunction>(
                                 reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControlsEx")))
                           : nullptr;
  if (!init) throw std::runtime_error("Cannot load the common controls (comctl32.dll)");
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  init(&controls);
}

int Application::Run(int showCommand) {
  if (MainForm) {
    ShowWindow(MainForm->Handle(), showCommand);
    UpdateWindow(MainForm->Handle());
  }
  MSG msg{};
  BOOL got;
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0 && got != -1) ProcessMessage(msg);
  return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

void Application::ProcessMessage(MSG& msg) {
  // Our forms are ordinary windows, so the dialog manager's keyboard
  // handling is asked for by hand, for the form the message belongs to.
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (Form* form = root ? Form::FromHandle(root) : nullptr) {
    // A button's letter clicks it without taking the focus away from where
    // the user is (the dialog manager would move it to the button): with
    // Alt, or typed alone on a control that takes no characters.
    const bool mnemonic =
        msg.message == WM_SYSCHAR ||
        (msg.message == WM_CHAR && !(SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) &
                                     (DLGC_WANTCHARS | DLGC_WANTMESSAGE)));
    if (mnemonic && form->ClickMnemonic(msg.wParam)) return;
    if (IsDialogMessageA(root, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

bool Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    ProcessMessage(msg);
  }
  return true;
}

void Application::HandleException() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown exception");
  }
}

void Application::ShowException(const std::string& message) noexcept {
  try {
    MessageDlg(GetActiveWindow(), ErrorBoxText(message), Title, MB_ICONSTOP | MB_OK);
  } catch (...) {
    // Out of memory while building the text: there is nothing left to show.
  }
}

}  // namespace win
