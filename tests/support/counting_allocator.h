#pragma once
// Counts every byte a program asks for through operator new, so that a
// figure is what the door allocated, not the noise of the process's resident
// size. The header replaces the global operator new and delete: include it
// from one source file of a program only.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace qubix::test {

// Bytes allocated through operator new now, and the most since the last
// reset.
inline std::size_t liveBytes = 0;
inline std::size_t peakBytes = 0;

// Each block carries its size in front, so delete knows what it gives back.
inline constexpr std::size_t kAllocationHeader = alignof(std::max_align_t);

inline void* countedAllocate(std::size_t size) {
  void* block = std::malloc(size + kAllocationHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  liveBytes += size;
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return static_cast<char*>(block) + kAllocationHeader;
}

inline void countedRelease(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kAllocationHeader;
  liveBytes -= *static_cast<std::size_t*>(block);
  std::free(block);
}

// The most bytes held at once while `work` runs, beyond those held before.
template <class Work>
std::size_t peakBytesDuring(Work&& work) {
  std::size_t before = liveBytes;
  peakBytes = liveBytes;
  work();
  return peakBytes - before;
}

}  // namespace qubix::test

void* operator new(std::size_t size) { return qubix::test::countedAllocate(size); }
void* operator new[](std::size_t size) { return qubix::test::countedAllocate(size); }
void operator delete(void* pointer) noexcept { qubix::test::countedRelease(pointer); }
void operator delete[](void* pointer) noexcept { qubix::test::countedRelease(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { qubix::test::countedRelease(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept {
  qubix::test::countedRelease(pointer);
}
