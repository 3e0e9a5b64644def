#include "ui/Artwork.h"

#include "ui/Resources.h"
#include "win/Gdi.h"

static_assert(IDB_INFO_125 == IDB_INFO + 10 && IDB_INFO_150 == IDB_INFO + 20 && IDB_INFO_200 == IDB_INFO + 30,
              "each size's ids follow the 100 % ones");
static_assert(IDB_C64_UPPER_200 == IDB_C64_UPPER + 30 && IDB_C64_LOWER_200 == IDB_C64_LOWER + 30,
              "and so do the C64 glyph sheets'");

int ArtworkId(int designId) { return ArtworkIdAt(designId, win::ScreenDpi()); }

int ArtworkIdAt(int designId, int dpi) {
  const int percent = win::ScaleTo(100, dpi);
  if (percent >= 200) return designId + 30;
  if (percent >= 150) return designId + 20;
  if (percent >= 125) return designId + 10;
  return designId;
}
