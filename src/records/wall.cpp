#include "records/wall.h"

#include "records/record_file.h"

namespace qubix {

WallLines readWall(Run& run) {
  std::string data = readFirstRecords(run, wall::kFile, wall::kLines, wall::kLength);
  WallLines lines;
  for (int n = 1; n <= wall::kLines; ++n)
    lines[static_cast<size_t>(n - 1)] = wall::decode(recordOf(data, n, wall::kLength));
  return lines;
}

void addWallLine(Run& run, const std::string& message, const std::string& signature) {
  FileStep step(run, wall::kFile);
  std::string data = readFirstRecords(run, wall::kFile, wall::kLines, wall::kLength);
  std::string lines;
  for (int n = 2; n <= wall::kLines; ++n) lines += recordOf(data, n, wall::kLength);
  lines += wall::encode({message, signature});
  run.io.files.writeRecords(wall::kFile, 1, wall::kLength, lines);
}

}  // namespace qubix
