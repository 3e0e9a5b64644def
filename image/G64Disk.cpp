// The whole tracks and the whole disk of a G64 in memory, decoded at once
// (image/G64.h). Apart from the reader's sector-by-sector decoding
// (G64.cpp, G64Source): the programs read a G64 through G64Source, and a
// file of its own keeps these out of the ones that never call them (their
// linker cannot drop single functions: bench/README.md, Size).
#include "image/G64.h"

#include <algorithm>

#include "image/Geometry.h"

namespace g64 {

std::string Track::FirstError() const {
  if (!error.empty()) return error;
  for (std::size_t s = 0; s < sectors.size(); ++s)
    if (sectors[s].status != SectorStatus::Ok) return SectorError(track, static_cast<unsigned>(s), sectors[s].status);
  return "";
}

Track DecodeTrack(std::span<const std::uint8_t> stream, unsigned track) {
  Track result;
  result.track = track;
  TrackStream found(stream, track);
  result.sectors.resize(found.Sectors());
  for (unsigned s = 0; s < found.Sectors(); ++s) result.sectors[s] = found.Get(s);
  return result;
}

Track ReadTrack(std::span<const std::uint8_t> file, const Header& header, unsigned track) {
  const std::uint32_t offset = header.TrackOffset(track);
  if (offset == 0) {
    Track none = DecodeTrack({}, track);
    return none;
  }
  Track fault;
  fault.track = track;
  fault.sectors.resize(D64Geometry.SectorsPerTrack(track));
  for (Sector& s : fault.sectors) s.status = SectorStatus::NoSync;
  if (static_cast<std::uint64_t>(offset) + 2 > file.size()) {
    fault.error = "track " + std::to_string(track) + ": its offset " + std::to_string(offset) +
                  " lies past the end of the file (" + std::to_string(file.size()) + " bytes)";
    return fault;
  }
  const std::uint16_t length = static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
  fault.error = CheckStream(track, offset, length, file.size());
  if (!fault.error.empty()) return fault;
  return DecodeTrack(file.subspan(offset + 2, length), track);
}

Disk DecodeDisk(std::span<const std::uint8_t> file) {
  Disk disk;
  Header header;
  disk.error = ParseHeader(file, file.size(), header);
  if (!disk.error.empty()) return disk;
  unsigned last = 0;
  for (unsigned t = 1; t <= header.Tracks(); ++t)
    if (header.TrackOffset(t) != 0) last = t;
  disk.tracks = last <= 35 ? 35 : last <= 40 ? 40 : 42;
  disk.bytes.assign(static_cast<std::size_t>(D64Geometry.SectorsBefore(disk.tracks + 1)) * SectorBytes, 0);
  disk.status.reserve(D64Geometry.SectorsBefore(disk.tracks + 1));
  for (unsigned t = 1; t <= disk.tracks; ++t) {
    const Track track = ReadTrack(file, header, t);
    if (disk.error.empty()) disk.error = track.FirstError();
    for (std::size_t s = 0; s < track.sectors.size(); ++s) {
      disk.status.push_back(track.sectors[s].status);
      std::copy(track.sectors[s].bytes.begin(), track.sectors[s].bytes.end(),
                disk.bytes.begin() + D64Geometry.SectorOffset(t, static_cast<unsigned>(s)));
    }
  }
  return disk;
}

}  // namespace g64
