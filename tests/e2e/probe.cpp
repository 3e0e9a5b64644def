// Looks at the running viewer from outside, through standard window messages,
// and prints what it finds as one JSON object on stdout. Texts are printed as
// hex of their ANSI bytes so that a test can compare them byte for byte, and
// those of controls also as hex of their UTF-8 ("utf8"), for file names.
//
//   probe state        the main window, the About box and every open dialog
//   probe press ID     clicks button ID of the open message box
//   probe choose HEX   types the path (hex of its UTF-8) into the open-file
//                      dialog's name box and takes it with OK
//
// Another process gets list texts as UTF-16 whichever call it uses, so texts
// are read with the wide calls and turned back into ANSI bytes here.
#include <windows.h>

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
    out += Hex(w);
  }
  RECT wr{}, cr{};
  GetWindowRect(lb, &wr);
  GetClientRect(lb, &cr);
  char buf[160];
  std::snprintf(buf, sizeof buf, "],\"style\":%lu,\"outer_width\":%ld,\"client\":[%ld,%ld],\"top\":%ld",
                (unsigned long)GetWindowLongW(lb, GWL_STYLE), wr.right - wr.left, cr.right, cr.bottom,
                (long)SendMessageW(lb, LB_GETTOPINDEX, 0, 0));
  return out + buf + "}";
}

struct Found {
  HWND main = nullptr, about = nullptr;
  std::vector<HWND> dialogs;
};

BOOL CALLBACK Collect(HWND h, LPARAM p) {
  auto* f = reinterpret_cast<Found*>(p);
  std::string cls = ClassOf(h);
  if (cls == "TForm1" && !f->main) f->main = h;
  else if (cls == "TForm2" && !f->about) f->about = h;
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
    out += "}}";
  } else {
    out += "null";
  }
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

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "state";
  if (cmd == "state") return State();
  if (cmd == "press" && argc > 2) return Press(std::atoi(argv[2]));
  if (cmd == "choose" && argc > 2) return Choose(argv[2]);
  std::fputs("usage: probe state | probe press ID | probe choose HEX\n", stderr);
  return 2;
}
