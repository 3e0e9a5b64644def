// Form2, the About box: logo, product name and version, and two credit
// lines that open their web pages. Shown modally over the main window.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/ControlIds.h"
#include "win/BitButton.h"
#include "win/Form.h"
#include "win/Gdi.h"
#include "win/Label.h"
#include "win/Picture.h"

// The shell call that opens a web page. Tests put their own function here so
// that no browser starts.
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
extern ShellExecuteFunction ShellOpen;

class TForm2 : public win::Form {
 public:
  // The window exists from the start; its controls are made by
  // CreateControls, which the main window calls once it has first been
  // painted, and which the first show calls should that not have happened.
  explicit TForm2(HWND owner);
  void CreateControls();
  ~TForm2() override { DestroyHandle(); }

  // Event handlers.
  void Label4Click();
  void Label2Click();
  void BitBtn1Click();  // OK

  win::Picture Image1;
  win::Label Label1;
  win::Label Label4;  // the idea credit
  win::Label Label2;  // the programming credit
  win::BitButton BitBtn1;

 protected:
  void OnCommand(int id, int code, HWND control) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  int DefaultButtonId() const override { return IDOK; }
  void OnFirstShow() override { CreateControls(); }
  // Esc has no binding here: OnCancelKey is left as it is.

 private:
  win::Font font_;
  std::unique_ptr<win::Font> titleFont_;  // made with the label, to fit it
  win::Font ideaFont_;
  win::Font programmingFont_;
  win::Bitmap logo_;
  win::Bitmap okGlyph_;
};

extern TForm2* Form2;
