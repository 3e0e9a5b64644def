// A small tree of duplicates for the tests of --dupes, made in the current
// directory:
//   dupes/a.d64      GAMES: GAME (prg), NOTES (seq), ---- (del)
//   dupes/b.d64      a byte for byte copy of a
//   dupes/c.d64      a with error bytes
//   dupes/d.d64      a with another ID
//   dupes/e.d64      OTHER NAME: NOTES and GAME in the other order, the
//                    files elsewhere on the disk, the same ---- (del)
//   dupes/h.d64      LONE: a file of its own
//   dupes/more/x.d64 X: TOOL;  y.d64 Y: TOOL V2;  z.d64 Z: README, TOOLKIT
//                    (the same file on three disks under three names)
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/ImageBuilder.h"
#include "tests/TestFiles.h"

inline constexpr std::size_t kGameBytes = 300, kNotesBytes = 20, kToolBytes = 100;

// Bytes of a file, different for each seed.
inline std::string FileContent(int seed, std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(seed * 31 + i * 7 + (i >> 8));
  return bytes;
}

inline void MakeDupesTree() {
  std::filesystem::create_directories("dupes/more");
  const std::string game = FileContent(1, kGameBytes), notes = FileContent(2, kNotesBytes),
                    tool = FileContent(3, kToolBytes);
  const auto games = [&](ImageBuilder& image) {
    image.Name("GAMES").Entry(1, 0, 0x82, "GAME", 0).File(1, 0, 1, 0, game);
    image.Entry(1, 1, 0x81, "NOTES", 0).File(1, 1, 2, 0, notes).Entry(1, 2, 0x80, "----", 0);
  };
  ImageBuilder a;
  games(a);
  a.Write("dupes/a.d64");
  a.Write("dupes/b.d64");
  ImageBuilder c(35, true);
  games(c);
  c.Write("dupes/c.d64");
  ImageBuilder d;
  games(d);
  d.Id(std::string("XY\xA0" "2A", 5)).Write("dupes/d.d64");
  ImageBuilder e;
  e.Name("OTHER NAME").Entry(1, 0, 0x81, "NOTES", 0).File(1, 0, 5, 3, notes);
  e.Entry(1, 1, 0x82, "GAME", 0).File(1, 1, 3, 7, game).Entry(1, 2, 0x80, "----", 0);
  e.Write("dupes/e.d64");
  ImageBuilder h;
  h.Name("LONE").Entry(1, 0, 0x82, "LONE", 0).File(1, 0, 1, 0, FileContent(4, 50)).Write("dupes/h.d64");
  ImageBuilder x;
  x.Name("X").Entry(1, 0, 0x82, "TOOL", 0).File(1, 0, 1, 0, tool).Write("dupes/more/x.d64");
  ImageBuilder y;
  y.Name("Y").Entry(1, 0, 0x82, "TOOL V2", 0).File(1, 0, 4, 2, tool).Write("dupes/more/y.d64");
  ImageBuilder z;
  z.Name("Z").Entry(1, 0, 0x81, "README", 0).File(1, 0, 1, 0, FileContent(5, 30));
  z.Entry(1, 1, 0x82, "TOOLKIT", 0).File(1, 1, 2, 0, tool).Write("dupes/more/z.d64");
}
