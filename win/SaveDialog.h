// The save-file dialog, and the writing of a whole file. The platform dialog
// is reached through one replaceable function so that tests can answer it.
// Names are Unicode: the dialog's wide form is used, and texts are UTF-8.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "win/OpenDialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {

using SaveFileFunction = FileDialogFunction;

// GetSaveFileNameW unless a test has put its own function here.
extern SaveFileFunction ShowSaveFileDialog;

class SaveDialog {
 public:
  // Pairs of zero-terminated texts: shown name, pattern ("All files\0*.*\0").
  std::string Filter;
  DWORD Options = 0;     // OFN_ flags
  std::string DefaultExt;  // added to a name typed without one ("png"); empty: none
  std::string FileName;  // the suggested name before Execute, the chosen full path after it

  // Shows the dialog modally over the owner; true when a name was chosen.
  bool Execute(HWND owner);
};

// Writes the bytes as the whole of the file at path (its name taken
// exactly, as InFile takes it), made or replaced; raises std::runtime_error
// with the system's text of the failure when it cannot ("The process cannot
// access the file because it is being used by another process").
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace win
