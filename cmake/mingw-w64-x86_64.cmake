# Cross build of pmk.exe for 64-bit Windows with Debian's MinGW-w64
# (package g++-mingw-w64-x86-64):
#   cmake -S . -B build-win32 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DPMK_WITH_QT=OFF -DPMK_WITH_TESTS=OFF
#   cmake --build build-win32
# The result is one pmk.exe that needs no DLL beside the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PMK_MINGW_PREFIX x86_64-w64-mingw32)
# The game runs on one thread, so the compilers of the "win32" thread model
# do (no winpthread library to carry along); the plain names are the
# system's default model.
find_program(CMAKE_CXX_COMPILER NAMES ${PMK_MINGW_PREFIX}-g++-win32
                                      ${PMK_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${PMK_MINGW_PREFIX}-gcc-win32
                                    ${PMK_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${PMK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PMK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes linked in, so only system DLLs are imported:
# KERNEL32, USER32, GDI32, WINMM and msvcrt (COMCTL32 is loaded when the
# first push button is made).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A release build leaves its symbols out of the executable.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
