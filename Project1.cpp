// The program body: the application object, the two windows, the message loop.
#include <windows.h>

#include "ui/Resources.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "win/Application.h"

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
