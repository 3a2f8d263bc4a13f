#pragma once
// A door folder as the sysop tool works on it: a run of the door's records
// layer over the folder's files (the same locks and the same atomic
// replacement as the doors playing in it), without a caller or a screen.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/record_codecs.h"
#include "core/run.h"

namespace qubix::sysop {

// Bad input from the sysop (an unknown alias, a line out of range, a folder
// without the door's files): its message on standard error, exit status 1.
class SysopError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DoorFolder {
 public:
  // SysopError when the folder holds none of the door's data files.
  explicit DoorFolder(const std::string& path);
  ~DoorFolder();
  DoorFolder(const DoorFolder&) = delete;
  DoorFolder& operator=(const DoorFolder&) = delete;

  Run& run();
  const std::string& path() const { return path_; }
  // The file is there (and can be read); nothing is created.
  bool has(const std::string& name);
  // The file must be there: SysopError when it is missing.
  void need(const std::string& name);
  // The zone sets of QUBIX.DAT, read as the door reads them.
  const std::vector<ZoneSet>& zoneSets();
  // The level count of a zone set's room file; nothing when it cannot be
  // read.
  std::optional<int> levelCount(const ZoneSet& set);
  // The twenty rows of Scores.Dat, the eight lines of Wis-Wall.Dat, read by
  // the door's own reads in one locked step each; SysopError when the file
  // is missing.
  std::vector<scores::Row> scoreRows();
  std::vector<wall::Line> wallLines();
  // The player entries that are not free.
  int playerCount();

 private:
  struct Machine;
  std::string path_;
  std::unique_ptr<Machine> machine_;
  std::optional<std::vector<ZoneSet>> sets_;
};

// A command-line argument as the door's code page 437 bytes: UTF-8 decoded
// when it is UTF-8 holding more than ASCII, else as it is. Nothing when it
// holds a character that code page 437 does not have.
std::optional<std::string> cp437Argument(const std::string& argument);

}  // namespace qubix::sysop
