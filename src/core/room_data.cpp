#include "core/room_data.h"

namespace qubix {

int levelCountOf(const std::string& header) {
  // The numeric value of the first two characters: blanks before the number
  // are skipped, and the number stops at the first non-digit.
  int count = 0;
  size_t i = 0;
  while (i < 2 && i < header.size() && header[i] == ' ') ++i;
  for (; i < 2 && i < header.size() && header[i] >= '0' && header[i] <= '9'; ++i) count = count * 10 + (header[i] - '0');
  return count;
}

int zoneNumber(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 1;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
  return 0;
}

int zonePhase(const GameState& game, int zone) {
  if (zone < 1 || zone > kZones || static_cast<size_t>(zone) > game.phaseText.size()) return 0;
  char ch = game.phaseText[static_cast<size_t>(zone) - 1];
  return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

void setZonePhase(GameState& game, int zone, int phase) {
  if (zone < 1 || zone > kZones || phase < 0 || phase > 9) return;
  if (game.phaseText.size() < kRoomRecord) game.phaseText.resize(kRoomRecord, '\0');
  game.phaseText[static_cast<size_t>(zone) - 1] = static_cast<char>('0' + phase);
}

}  // namespace qubix
