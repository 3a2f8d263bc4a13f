#include "records/daily_event.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "records/player_file.h"
#include "records/record_file.h"

namespace qubix {
namespace {

// The date of the last daily event: the first line of TheDate.Dat, or
// nothing when the file is missing or empty.
std::optional<std::string> lastEventDate(Run& run) {
  std::optional<std::string> text = run.io.files.readFile(kDateFile);
  if (!text) return std::nullopt;
  std::vector<std::string> lines = splitLines(*text);
  if (lines.empty()) return std::nullopt;
  return lines.front();
}

// The aliases of the players who remain, as 64-bit hashes of the alias in
// upper case (FNV-1a): eight bytes a player. A record whose alias shares a
// hash with a remaining player's is kept, never the other way round.
std::uint64_t aliasHash(const std::string& upperAlias) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char ch : upperAlias) hash = (hash ^ ch) * 1099511628211ull;
  return hash;
}

}  // namespace

std::string readEventDate(Run& run) {
  FileStep step(run, kDateFile);
  std::optional<std::string> date = lastEventDate(run);
  if (!date)
    throw FileError(run.io.files.exists(kDateFile) ? "TheDate.Dat has no line" : "TheDate.Dat is missing");
  return *date;
}

std::optional<std::string> claimTodaysEvent(Run& run) {
  FileStep step(run, kDateFile);
  std::string today = run.io.clock.date();
  if (lastEventDate(run) == today) return std::nullopt;
  run.io.files.writeFile(kDateFile, today + kLineEnd);
  return today;
}

EventFigures runDailyEvent(Run& run) {
  EventFigures figures;
  // The tick waits for the end of the event; the steps inside, released out
  // of order below, then leave it held.
  FileOperation operation(run);
  // Locked before the players are read: a progress record written after
  // this belongs to a player whose entry the pass below sees.
  std::vector<std::string> files = progressFiles(run);
  std::vector<std::unique_ptr<FileStep>> held;
  for (const std::string& file : files) held.push_back(std::make_unique<FileStep>(run, file));

  std::vector<std::uint64_t> remaining;
  rewriteRecords(run, players::kFile, players::kLength, [&](long, std::string& record) {
    if (markedDeleted(record)) return false;  // free already: not counted again
    players::Entry entry = players::decode(record);
    std::string text;
    if (++entry.absence < kRetireAt) {
      text = players::encode(entry);
      // A record too short to be an entry is counted, but holds no player.
      if (players::holdsEntry(record)) remaining.push_back(aliasHash(upperCase(entry.alias)));
      ++figures.entriesCounted;
    } else {
      text = players::freedEntry();
      ++figures.playersRetired;
    }
    // The whole text is written anew; the filler keeps what it held.
    record = withFillerOf(players::kLayout, text, record);
    return true;
  }, /*giveWay=*/true);
  std::sort(remaining.begin(), remaining.end());

  for (size_t i = 0; i < files.size(); ++i) {
    figures.progressFreed += freeProgressRecords(run, files[i], [&](const std::string& upperAlias) {
      return !std::binary_search(remaining.begin(), remaining.end(), aliasHash(upperAlias));
    });
    held[i].reset();  // this zone set's players may go on
  }
  return figures;
}

}  // namespace qubix
