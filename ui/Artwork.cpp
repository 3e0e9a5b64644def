#include "ui/Artwork.h"

#include "ui/Resources.h"
#include "win/Gdi.h"

static_assert(IDB_LOGO_125 == IDB_LOGO + 10 && IDB_LOGO_150 == IDB_LOGO + 20 && IDB_LOGO_200 == IDB_LOGO + 30,
              "each size's ids follow the 100 % ones");

int ArtworkId(int designId) {
  const int percent = win::Scale(100);
  if (percent >= 200) return designId + 30;
  if (percent >= 150) return designId + 20;
  if (percent >= 125) return designId + 10;
  return designId;
}
