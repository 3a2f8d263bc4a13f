#include "sysop_folder.h"

#include <sys/stat.h>

#include <array>

#include "core/utf8_codec.h"
#include "game/room_file.h"
#include "platform/dir_files.h"
#include "platform/system_clock.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_file.h"
#include "records/wall.h"
#include "records/zone_set_list.h"

namespace qubix::sysop {
namespace {

// The files the door keeps in its folder; a folder with none of them is no
// door folder.
constexpr std::array<const char*, 5> kDoorFiles{players::kFile, kZoneSetList, scores::kFile,
                                                wall::kFile, kDateFile};

// No sysop's screen: what the records layer would show stays in memory.
class QuietConsole : public Console {
 public:
  ScreenModel& screen() override { return model_; }
  std::optional<std::string> readKey() override { return std::nullopt; }
  int inputFd() const override { return -1; }
  void refresh() override {}
  void restore() override {}
  void detach() override {}
  void attach() override {}
  bool hasView() const override { return false; }

 private:
  ScreenModel model_;
};

// No caller.
class NoLink : public Link {
 public:
  bool openLink(LinkSettings&) override { return false; }
  void closeLink() override {}
  void purgeInput() override {}
  bool dataWaiting() override { return false; }
  std::uint8_t readByte() override { return 0; }
  void sendString(const std::string&) override {}
  bool carrierLost(CarrierCheck) override { return false; }
  void setAbortMode(int) override {}
  int inputFd() const override { return -1; }
  bool onStandardIo(const std::string&) const override { return false; }
};

class NoSignals : public Signals {
 public:
  Signal pending() override { return Signal::None; }
  int wakeFd() const override { return -1; }
};

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

struct DoorFolder::Machine {
  explicit Machine(const std::string& path) : files(path) {}
  QuietConsole console;
  NoLink link;
  SystemClock clock;
  DirFiles files;
  NoSignals signals;
  Run run{qubix::Machine{console, link, clock, files, signals}};
};

DoorFolder::DoorFolder(const std::string& path) : path_(path) {
  if (!isFolder(path)) throw SysopError("no such folder: " + path);
  machine_ = std::make_unique<Machine>(path);
  for (const char* name : kDoorFiles)
    if (machine_->files.exists(name)) return;
  throw SysopError(path + " holds none of the door's files (PLAYERS.DAT, QUBIX.DAT, Scores.Dat, "
                          "Wis-Wall.Dat, TheDate.Dat): is it the door folder?");
}

DoorFolder::~DoorFolder() = default;

Run& DoorFolder::run() { return machine_->run; }

bool DoorFolder::has(const std::string& name) { return machine_->files.exists(name); }

void DoorFolder::need(const std::string& name) {
  if (!has(name)) throw SysopError("no " + name + " in " + path_);
}

const std::vector<ZoneSet>& DoorFolder::zoneSets() {
  if (!sets_) {
    need(kZoneSetList);
    readZoneSetList(run());
    sets_ = run().session.zoneSets;
  }
  return *sets_;
}

std::optional<int> DoorFolder::levelCount(const ZoneSet& set) {
  run().game.roomFile = set.roomFile;
  try {
    readLevelCount(run());
  } catch (const FileError&) {
    return std::nullopt;
  }
  return run().game.levelCount;
}

std::vector<scores::Row> DoorFolder::scoreRows() {
  need(scores::kFile);
  ScoreTable table = loadScores(run());
  std::vector<scores::Row> rows;
  for (size_t n = 0; n < table.names.size(); ++n) rows.push_back({table.names[n], table.scores[n]});
  return rows;
}

std::vector<wall::Line> DoorFolder::wallLines() {
  need(wall::kFile);
  WallLines lines = readWall(run());
  return {lines.begin(), lines.end()};
}

int DoorFolder::playerCount() {
  if (!has(players::kFile)) return 0;
  int count = 0;
  forEachPlayer(run(), [&count](const NumberedEntry&) { ++count; });
  return count;
}

std::optional<std::string> cp437Argument(const std::string& argument) {
  size_t characters = 0;
  bool ascii = true;
  for (size_t i = 0; i < argument.size(); ++characters) {
    auto ch = static_cast<unsigned char>(argument[i]);
    size_t length = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : (ch >> 3) == 30 ? 4 : 0;
    // Not UTF-8 at all: the bytes are taken as code page 437 already.
    if (length == 0 || i + length > argument.size()) return argument;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(argument[i + k]) & 0xC0) != 0x80) return argument;
    if (length > 1) ascii = false;
    i += length;
  }
  if (ascii) return argument;
  std::string bytes = Utf8Decoder().decode(argument);
  // The decoder drops a character that code page 437 does not have.
  if (bytes.size() != characters) return std::nullopt;
  return bytes;
}

}  // namespace qubix::sysop
