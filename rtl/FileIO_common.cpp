#include "rtl/FileIO.h"

void InFile::ReadExact(void* buffer, std::size_t n) {
  if (ReadSome(buffer, n) != n) throw EInOutError(ioReadBeyondEnd);
}
