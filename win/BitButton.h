// A push button with a caption and a glyph, drawn by the program as a
// classic 3-D button. The glyph bitmap holds one or two glyphs side by side
// (normal, then disabled); its bottom-left pixel is the transparent colour.
//
// The button is owner-drawn, so it has no default-button style of its own.
// It tells the dialog keys that it is the default while it has the focus
// (Enter presses it), and draws the black default frame while it has the
// focus, or, when no such button has the focus, when it is the form's
// default button.
#pragma once

#include "win/Control.h"

namespace win {

class BitButton : public Control {
 public:
  enum class GlyphSide { Left, Right };

  void Create(HWND parent, int id, const char* caption, Bounds designBounds, GlyphSide side = GlyphSide::Left);
  // The bitmap stays owned by the caller and must outlive the button.
  void SetGlyph(HBITMAP glyph, int glyphCount) {
    glyph_ = glyph;
    glyphCount_ = glyphCount;
    Invalidate();
  }
  // Paints the button for WM_DRAWITEM; defaultId is the form's default button.
  void Draw(const DRAWITEMSTRUCT& item, int defaultId) const;

  // Whether a window is a button of this kind.
  static bool IsBitButton(HWND hwnd);

 private:
  friend LRESULT CALLBACK BitButtonProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  HBITMAP glyph_ = nullptr;
  int glyphCount_ = 1;
  WORD uiState_ = 0;  // the keyboard cues it shows (WM_QUERYUISTATE)
  // Whether it has the focus, kept from its focus messages: the dialog keys
  // ask on every key press, and asking the system is a round trip under Wine.
  bool focused_ = false;
  GlyphSide side_ = GlyphSide::Left;
};

}  // namespace win
