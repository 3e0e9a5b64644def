// The program body: the application object, the two windows, the message loop.
#include <windows.h>

#include <cstdlib>

#include "ui/Resources.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "win/Application.h"

#if defined(__GLIBCXX__)
// What the runtime does with an exception that nothing caught. None gets that
// far (the window procedures and the start catch every one for the error
// box), and a window program has no console for the runtime's report of it:
// ending at once keeps the report's name demangler out of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  win::App.Title = "Sektorskop";
  win::App.IconId = IDI_FLOPPY;
  try {
    win::App.Initialize();
    Form1 = new TForm1;
    win::App.MainForm = Form1;
    Form2 = new TForm2(Form1->Handle());
  } catch (...) {
    win::App.HandleException();
    return 1;
  }
  return win::App.Run(showCommand);
}
