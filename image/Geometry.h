// Where a track and sector lie in a D64 image. A D64 file is the 1541's
// sectors of 256 bytes, track after track from track 1, sector 0. The 1541
// writes four speed zones: tracks 1-17 hold 21 sectors, 18-24 hold 19, 25-30
// hold 18 and 31-35 hold 17 (the 1541's DOS, as the public descriptions of
// its disk format give it); the extended images of 40 and 42 tracks go on
// with 17 sectors a track. An image may carry one error byte per sector
// after its last sector.
#pragma once

#include <cstdint>

namespace d64 {

inline constexpr std::uint32_t SectorBytes = 256;
inline constexpr std::uint8_t MaxTrack = 42;
inline constexpr std::uint8_t DirectoryTrack = 18;

// Sectors on a track, 0 for a track no image has (0, or above 42).
constexpr std::uint8_t SectorsPerTrack(unsigned track) {
  if (track < 1 || track > MaxTrack) return 0;
  if (track <= 17) return 21;
  if (track <= 24) return 19;
  if (track <= 30) return 18;
  return 17;
}

// Sectors before the first sector of a track (1 to 43).
constexpr std::uint32_t SectorsBefore(unsigned track) {
  std::uint32_t n = 0;
  for (unsigned t = 1; t < track && t <= MaxTrack; ++t) n += SectorsPerTrack(t);
  return n;
}

// The byte offset of a sector; only meaningful where IsSector holds.
constexpr std::uint32_t SectorOffset(unsigned track, unsigned sector) {
  return (SectorsBefore(track) + sector) * SectorBytes;
}

// The number of tracks of an image of that many bytes: 35, 40 or 42 by the
// sizes the format knows (with or without error bytes); any other size has
// as many whole tracks as fit, at most 42.
constexpr unsigned TracksInImage(std::uint64_t bytes) {
  unsigned tracks = 0;
  while (tracks < MaxTrack && static_cast<std::uint64_t>(SectorsBefore(tracks + 2)) * SectorBytes <= bytes) ++tracks;
  return tracks;
}

// Whether track/sector names a sector of an image with `tracks` tracks.
constexpr bool IsSector(unsigned tracks, unsigned track, unsigned sector) {
  return track >= 1 && track <= tracks && sector < SectorsPerTrack(track);
}

static_assert(SectorOffset(18, 0) == 91392);
static_assert(SectorsBefore(36) == 683);
static_assert(TracksInImage(174848) == 35 && TracksInImage(175531) == 35);
static_assert(TracksInImage(196608) == 40 && TracksInImage(197376) == 40);
static_assert(TracksInImage(205312) == 42 && TracksInImage(206114) == 42);

}  // namespace d64
