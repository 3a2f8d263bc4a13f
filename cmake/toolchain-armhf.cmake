# Cross build for Debian's armhf (32-bit ARMv7, hard float), run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUBIX_TRIPLET arm-linux-gnueabihf)
set(QUBIX_QEMU qemu-arm)
set(QUBIX_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-debian-cross.cmake)
