# What every cross build for a Debian machine shares: Debian's cross compiler
# for QUBIX_TRIPLET, the target's multiarch libraries (ncursesw, GoogleTest),
# and programs of the build run under QUBIX_QEMU (user-mode emulation). The
# toolchain file of each machine sets those names and includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${QUBIX_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUBIX_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${QUBIX_QEMU})
# pkg-config (which FindCurses asks) reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QUBIX_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
