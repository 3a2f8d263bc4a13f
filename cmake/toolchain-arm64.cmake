# Cross build for Debian's arm64 (64-bit ARM), run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUBIX_TRIPLET aarch64-linux-gnu)
set(QUBIX_QEMU qemu-aarch64)
set(QUBIX_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-debian-cross.cmake)
