// Looks at the running viewer from outside, through standard window messages,
// and prints what it finds as one JSON object on stdout. Texts are printed as
// hex of their ANSI bytes so that a test can compare them byte for byte, and
// those of controls also as hex of their UTF-8 ("utf8"), for file names.
//
//   probe state        the main window (with its find line), the About box,
//                      the Find all window and every open dialog
//   probe press ID     clicks button ID of the open message box
//   probe choose HEX   types the path (hex of its UTF-8) into the open-file
//                      dialog's name box and takes it with OK
//   probe windows      the viewer's top-level windows, and which of them
//                      Windows gives a taskbar button
//   probe clipboard    the clipboard's Unicode text (hex of its UTF-8), or null
//   probe drop HEX...  drops the files (hex of UTF-8 paths) on the main window
//   probe taskbar      what a click on the viewer's taskbar button does: a
//                      minimized program is restored (SC_RESTORE), the program
//                      in front minimized (SC_MINIMIZE), another one brought
//                      to the front
//
// Another process gets list texts as UTF-16 whichever call it uses, so texts
// are read with the wide calls and turned back into bytes here: those of
// the ANSI code page, and for the list's lines those of code page 1250, in
// which the list holds the image's bytes.
#include <windows.h>

#include <shlobj.h>  // DROPFILES

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/ControlIds.h"

namespace {

constexpr int kMsgBoxTextId = 0xFFFF;  // the static text control of a message box
constexpr int kFileNameBox = 0x47C;    // file name box of the open-file dialog (cmb13)
constexpr int kFileNameEdit = 0x480;   // the same in the old-style dialog (edt1)

// "open" for the open-file dialog, "msgbox" for a message box.
const char* DialogKind(HWND d) {
  if (GetDlgItem(d, kFileNameBox) || GetDlgItem(d, kFileNameEdit)) return "open";
  if (GetDlgItem(d, kMsgBoxTextId)) return "msgbox";
  return "other";
}

// The text as a JSON string of the hex of its bytes in a code page.
std::string Hex(const std::wstring& w, UINT codePage = CP_ACP) {
  std::string bytes;
  if (!w.empty()) {
    int n = WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    bytes.resize(n);
    WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), bytes.data(), n, nullptr, nullptr);
  }
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + "\"";
}

std::wstring FromHexUtf8(const char* hex) {
  std::string bytes;
  for (const char* p = hex; p[0] && p[1]; p += 2) bytes += static_cast<char>(std::strtol(std::string(p, 2).c_str(), nullptr, 16));
  std::wstring w(bytes.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), w.data(), int(w.size()));
  w.resize(n > 0 ? n : 0);
  return w;
}

std::wstring Text(HWND h) {
  int len = GetWindowTextLengthW(h);
  std::wstring w(len + 1, L'\0');
  len = GetWindowTextW(h, w.data(), len + 1);
  w.resize(len > 0 ? len : 0);
  return w;
}

std::string ClassOf(HWND h) {
  char name[256] = {};
  GetClassNameA(h, name, sizeof name);
  return name;
}

std::string Rect(const RECT& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

// The window's place on the screen, its client area, style, the control that
// has the keyboard focus in its thread, and the X window Wine made for it.
std::string Common(HWND h) {
  RECT wr{}, cr{};
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  int focus = -1;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gui) && gui.hwndFocus)
    focus = gui.hwndFocus == h ? 0 : GetDlgCtrlID(gui.hwndFocus);
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "\"rect\":%s,\"client\":[%ld,%ld],\"origin\":[%ld,%ld],\"style\":%lu,"
                "\"visible\":%s,\"focus\":%d,\"xid\":%lu,",
                Rect(wr).c_str(), cr.right, cr.bottom, origin.x, origin.y,
                (unsigned long)GetWindowLongW(h, GWL_STYLE), IsWindowVisible(h) ? "true" : "false",
                focus, (unsigned long)(ULONG_PTR)GetPropA(h, "__wine_x11_whole_window"));
  return std::string(buf) + "\"caption\":" + Hex(Text(h));
}

std::string Control(HWND parent, int id) {
  HWND c = GetDlgItem(parent, id);
  if (!c) return "null";
  RECT wr{};
  GetWindowRect(c, &wr);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
  return "{\"class\":\"" + ClassOf(c) + "\",\"text\":" + Hex(Text(c)) + ",\"utf8\":" + Hex(Text(c), CP_UTF8) +
         ",\"place\":" + Rect(wr) +
         ",\"visible\":" + (IsWindowVisible(c) ? "true" : "false") + "}";
}

std::string ListBox(HWND lb) {
  if (!lb) return "null";
  std::string out = "{\"lines\":[";
  LRESULT count = SendMessageW(lb, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT len = SendMessageW(lb, LB_GETTEXTLEN, i, 0);
    std::wstring w(len > 0 ? len + 1 : 1, L'\0');
    LRESULT got = len > 0 ? SendMessageW(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(w.data())) : 0;
    w.resize(got > 0 ? got : 0);
    if (i) out += ',';
    out += Hex(w, 1250);
  }
  RECT wr{}, cr{};
  GetWindowRect(lb, &wr);
  GetClientRect(lb, &cr);
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "],\"style\":%lu,\"outer_width\":%ld,\"client\":[%ld,%ld],\"top\":%ld,\"selected\":%ld",
                (unsigned long)GetWindowLongW(lb, GWL_STYLE), wr.right - wr.left, cr.right, cr.bottom,
                (long)SendMessageW(lb, LB_GETTOPINDEX, 0, 0), (long)SendMessageW(lb, LB_GETCURSEL, 0, 0));
  return out + buf + "}";
}

struct Found {
  HWND main = nullptr, about = nullptr, findAll = nullptr;
  std::vector<HWND> dialogs;
};

BOOL CALLBACK Collect(HWND h, LPARAM p) {
  auto* f = reinterpret_cast<Found*>(p);
  std::string cls = ClassOf(h);
  if (cls == "TForm1" && !f->main) f->main = h;
  else if (cls == "TForm2" && !f->about) f->about = h;
  else if (cls == "TFindAll" && !f->findAll) f->findAll = h;
  else if (cls == "#32770" && IsWindowVisible(h)) f->dialogs.push_back(h);
  return TRUE;
}

Found FindAll() {
  Found f;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&f));
  return f;
}

int State() {
  Found f = FindAll();
  std::string out = "{\"acp\":" + std::to_string(GetACP()) + ",\"main\":";
  if (f.main) {
    // The list first: its messages wait until the viewer's thread is between
    // events, so the texts read after them are not those of a half-done one.
    std::string list = ListBox(GetDlgItem(f.main, IDC_LISTBOX1));
    out += "{" + Common(f.main) + ",\"label\":" + Control(f.main, IDC_LABEL1) +
           ",\"image\":" + Control(f.main, IDC_IMAGE1) + ",\"list\":" + list + ",\"buttons\":{";
    const int ids[] = {IDC_BITBTN1, IDC_BITBTN2, IDC_BITBTN3, IDC_BITBTN4};
    for (int i = 0; i < 4; ++i) {
      if (i) out += ',';
      out += '"';
      out += std::to_string(ids[i]) + "\":" + Control(f.main, ids[i]);
    }
    out += "},\"find\":" + Control(f.main, IDC_FIND_EDIT) + ",\"find_status\":" + Control(f.main, IDC_FIND_STATUS) +
           "}";
  } else {
    out += "null";
  }
  out += ",\"findall\":";
  out += f.findAll ? "{" + Common(f.findAll) + ",\"list\":" + ListBox(GetDlgItem(f.findAll, IDC_FINDALL_LIST)) +
                         ",\"status\":" + Control(f.findAll, IDC_FINDALL_STATUS) + "}"
                   : "null";
  out += ",\"about\":";
  out += f.about ? "{" + Common(f.about) + ",\"ok\":" + Control(f.about, IDOK) +
                       ",\"idea\":" + Control(f.about, IDC_ABOUT_LABEL4) + "}"
                 : "null";
  out += ",\"dialogs\":[";
  for (size_t i = 0; i < f.dialogs.size(); ++i) {
    HWND d = f.dialogs[i];
    std::string kind = DialogKind(d);
    HWND text = kind == "msgbox" ? GetDlgItem(d, kMsgBoxTextId) : nullptr;
    if (i) out += ',';
    out += '{';
    out += Common(d) + ",\"kind\":\"" + kind + "\",\"text\":" + (text ? Hex(Text(text)) : "null") + "}";
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}

int Press(int id) {
  for (HWND d : FindAll().dialogs) {
    if (std::string(DialogKind(d)) != "msgbox") continue;
    HWND b = GetDlgItem(d, id);
    if (!b) continue;
    PostMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
    std::puts("{\"pressed\":true}");
    return 0;
  }
  std::puts("{\"pressed\":false}");
  return 1;
}

int Choose(const char* hex) {
  for (HWND d : FindAll().dialogs) {
    if (std::string(DialogKind(d)) != "open") continue;
    HWND box = GetDlgItem(d, kFileNameBox);
    if (!box) box = GetDlgItem(d, kFileNameEdit);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FromHexUtf8(hex).c_str()));
    PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
    std::puts("{\"chosen\":true}");
    return 0;
  }
  std::puts("{\"chosen\":false}");
  return 1;
}

// The taskbar's rule: a visible top-level window gets a button when it is
// unowned and no tool window, or when it asks for one (WS_EX_APPWINDOW).
bool GetsTaskbarButton(HWND h) {
  const LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
  if (!IsWindowVisible(h)) return false;
  if (ex & WS_EX_APPWINDOW) return true;
  return !GetWindow(h, GW_OWNER) && !(ex & WS_EX_TOOLWINDOW);
}

struct ProcessWindows {
  DWORD process;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectOfProcess(HWND h, LPARAM p) {
  auto* f = reinterpret_cast<ProcessWindows*>(p);
  DWORD process = 0;
  GetWindowThreadProcessId(h, &process);
  if (process == f->process) f->windows.push_back(h);
  return TRUE;
}

// Every top-level window of the viewer's process (the one of its main window).
std::vector<HWND> ViewerWindows() {
  Found f = FindAll();
  ProcessWindows all{0, {}};
  if (!f.main) return {};
  GetWindowThreadProcessId(f.main, &all.process);
  EnumWindows(CollectOfProcess, reinterpret_cast<LPARAM>(&all));
  return all.windows;
}

// The middle of the caption's minimize box, as the window's own hit test
// finds it along the middle of the caption; [0,0] for none.
std::string MinimizeBox(HWND h) {
  RECT frame{};
  GetWindowRect(h, &frame);
  POINT client{0, 0};
  ClientToScreen(h, &client);
  const int y = (frame.top + client.y) / 2;
  int left = -1, right = -1;
  for (int x = frame.left; x < frame.right; ++x)
    if (SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTMINBUTTON) {
      if (left < 0) left = x;
      right = x;
    }
  char buf[48];
  std::snprintf(buf, sizeof buf, "[%d,%d]", left < 0 ? 0 : (left + right) / 2, left < 0 ? 0 : y);
  return buf;
}

int Windows() {
  std::string out = "{\"windows\":[";
  bool first = true;
  for (HWND h : ViewerWindows()) {
    HWND owner = GetWindow(h, GW_OWNER);
    if (!first) out += ',';
    first = false;
    out += "{\"class\":\"" + ClassOf(h) + "\",\"text\":" + Hex(Text(h), CP_UTF8) + ",\"owner\":\"" +
           (owner ? ClassOf(owner) : std::string()) + "\",\"visible\":" + (IsWindowVisible(h) ? "true" : "false") +
           ",\"iconic\":" + (IsIconic(h) ? "true" : "false") + ",\"button\":" +
           (GetsTaskbarButton(h) ? "true" : "false") + ",\"minimize_box\":" +
           (IsWindowVisible(h) ? MinimizeBox(h) : std::string("[0,0]")) + "}";
  }
  HWND active = GetForegroundWindow();
  out += "],\"foreground\":\"" + (active ? ClassOf(active) : std::string()) + "\"}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}

int Clipboard() {
  std::string out = "{\"text\":null}\n";
  for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      out = "{\"text\":" + Hex(text, CP_UTF8) + "}\n";
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  std::fputs(out.c_str(), stdout);
  return 0;
}

// A drop without a drag source: a DROPFILES block written into the viewer's
// memory, where memory that does not move is its own HGLOBAL, and handed
// over with the message the shell posts. The viewer's DragFinish hands it
// back (the global heap, which did not make it, leaves it be: one page stays).
int Drop(int count, char** hex) {
  Found f = FindAll();
  if (!f.main) return 1;
  std::wstring names;
  for (int i = 0; i < count; ++i) names += FromHexUtf8(hex[i]) + L'\0';
  names += L'\0';
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::string block(reinterpret_cast<const char*>(&header), sizeof header);
  block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));
  DWORD process = 0;
  GetWindowThreadProcessId(f.main, &process);
  HANDLE viewer = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process);
  if (!viewer) return 1;
  void* remote = VirtualAllocEx(viewer, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool written = remote && WriteProcessMemory(viewer, remote, block.data(), block.size(), nullptr);
  CloseHandle(viewer);
  if (!written) return 1;
  PostMessageW(f.main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
  std::puts("{\"dropped\":true}");
  return 0;
}

int Taskbar() {
  for (HWND h : ViewerWindows()) {
    if (!GetsTaskbarButton(h)) continue;
    HWND front = GetForegroundWindow();
    while (front && GetWindow(front, GW_OWNER)) front = GetWindow(front, GW_OWNER);
    if (IsIconic(h))
      PostMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    else if (front == h)
      PostMessageW(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else
      SetForegroundWindow(h);
    std::puts("{\"clicked\":true}");
    return 0;
  }
  std::puts("{\"clicked\":false}");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "state";
  if (cmd == "state") return State();
  if (cmd == "press" && argc > 2) return Press(std::atoi(argv[2]));
  if (cmd == "choose" && argc > 2) return Choose(argv[2]);
  if (cmd == "windows") return Windows();
  if (cmd == "clipboard") return Clipboard();
  if (cmd == "drop" && argc > 2) return Drop(argc - 2, argv + 2);
  if (cmd == "taskbar") return Taskbar();
  std::fputs("usage: probe state | press ID | choose HEX | windows | clipboard | drop HEX... | taskbar\n", stderr);
  return 2;
}
