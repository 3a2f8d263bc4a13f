#include "core/room_data.h"

#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace qubix {

int levelCountOf(const std::string& header) {
  return numericValue<std::int16_t>(std::string_view(header).substr(0, 2));
}

int zoneNumber(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 1;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
  return 0;
}

int zonePhase(const GameState& game, int zone) {
  if (zone < 1 || zone > kZones || static_cast<size_t>(zone) > game.phaseText.size()) return 0;
  char ch = game.phaseText[static_cast<size_t>(zone) - 1];
  return numericValue<int>(std::string_view(&ch, 1));
}

void setZonePhase(GameState& game, int zone, int phase) {
  if (zone < 1 || zone > kZones || phase < 0 || phase > 9) return;
  if (game.phaseText.size() < kRoomRecord) game.phaseText.resize(kRoomRecord, '\0');
  game.phaseText[static_cast<size_t>(zone) - 1] = static_cast<char>('0' + phase);
}

}  // namespace qubix
