# Cross build for Debian's armhf with Debian's cross compiler; the target's
# libraries (ncursesw, GoogleTest) are the multiarch packages of armhf.
# Programs of the build run under qemu-arm (user-mode emulation).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm)
set(QUBIX_DEB_ARCH armhf)
# pkg-config (which FindCurses asks) reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
