#include "records/record_file.h"

#include <algorithm>

namespace qubix {

long recordsPerPiece(int length) { return std::max<long>(1, kPieceBytes / std::max(1, length)); }

FileStep::FileStep(Run& run, const std::string& name)
    : run_(run), operation_(run), key_(upperCase(name)) {
  std::vector<std::string>& held = run_.player.lockedFiles;
  if (std::find(held.begin(), held.end(), key_) == held.end())
    lock_ = run_.io.files.lock(name);
  held.push_back(key_);
}

FileStep::~FileStep() {
  std::vector<std::string>& held = run_.player.lockedFiles;
  held.erase(std::find(held.rbegin(), held.rend(), key_).base() - 1);
}

std::string readFirstRecords(Run& run, const std::string& name, long count, int length) {
  FileStep step(run, name);
  return run.io.files.readRecords(name, 1, count, length, true);
}

namespace {

// Record k (from 0) of a piece into record, whose buffer is reused from one
// record to the next; a short last record is completed with zero bytes.
void recordIn(const std::string& piece, long k, int length, std::string& record) {
  size_t offset = static_cast<size_t>(k) * static_cast<size_t>(length);
  record.assign(piece, offset, static_cast<size_t>(length));
  record.resize(static_cast<size_t>(length), '\0');
}

}  // namespace

long scanRecords(Run& run, const std::string& name, int length,
                 const std::function<bool(long n, const std::string& record)>& visit) {
  const long each = recordsPerPiece(length);
  std::string record;
  for (long first = 1;; first += each) {
    FileStep step(run, name);
    std::string piece = run.io.files.readRecords(name, first, each, length, true);
    long count = recordsIn(piece, length);
    for (long k = 0; k < count; ++k) {
      recordIn(piece, k, length, record);
      if (!visit(first + k, record)) return first + k;
    }
    if (count < each) return first + count - 1;
  }
}

void rewriteRecords(Run& run, const std::string& name, int length,
                    const std::function<bool(long n, std::string& record)>& change,
                    bool giveWay) {
  const long each = recordsPerPiece(length);
  double burst = run.io.clock.monotonic();
  for (long first = 1;; first += each) {
    if (giveWay && run.io.clock.monotonic() - burst >= kLongestHold) {
      // Another node polling for the lock finds it free in this gap.
      run.io.clock.waitUntil({}, run.io.clock.monotonic() + Files::kLongestLockPoll + 0.002);
      burst = run.io.clock.monotonic();
    }
    FileStep step(run, name);
    std::string piece = run.io.files.readRecords(name, first, each, length, true);
    long count = recordsIn(piece, length);
    long lowest = count, highest = -1;
    std::string record;
    for (long k = 0; k < count; ++k) {
      recordIn(piece, k, length, record);
      if (!change(first + k, record)) continue;
      record.resize(static_cast<size_t>(length), '\0');
      piece.resize(std::max(piece.size(), static_cast<size_t>((k + 1) * length)), '\0');
      piece.replace(static_cast<size_t>(k * length), static_cast<size_t>(length), record);
      lowest = std::min(lowest, k);
      highest = k;
    }
    if (highest >= 0)
      run.io.files.writeRecords(name, first + lowest, length,
                                piece.substr(static_cast<size_t>(lowest * length),
                                             static_cast<size_t>((highest - lowest + 1) * length)));
    if (count < each) return;
  }
}

}  // namespace qubix
