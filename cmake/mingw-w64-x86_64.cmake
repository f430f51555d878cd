# Cross-builds the programs for Windows with Debian's mingw-w64 (posix threads), and runs what it
# builds under Wine:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQUORVEL_QT_MINGW=$(scripts/qt-mingw.sh)
# Debian has no Qt for this compiler: scripts/qt-mingw.sh builds one once. Without
# QUORVEL_QT_MINGW the window programs stay off, and the core, quorvel-cli and Dottrin's regional
# layer are built alone. The benchmark stays off.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVEL_MINGW}-windres)

set(QUORVEL_QT_MINGW "" CACHE PATH "Qt built for mingw-w64 by scripts/qt-mingw.sh")
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW})
if(QUORVEL_QT_MINGW)
    # Qt's host tools (moc, rcc, uic) are the host's own Qt of the same version.
    list(APPEND CMAKE_FIND_ROOT_PATH ${QUORVEL_QT_MINGW})
    set(QT_HOST_PATH /usr CACHE PATH "")
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()
# The checks that compile a test program see the same roots.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_QT_MINGW)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads linked in, so the programs run without DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine64 runs the test programs, for gtest_discover_tests and ctest alike. Debian's wine64
# package puts it outside PATH; the `wine` package would add a wrapper there.
find_program(QUORVEL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUORVEL_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_WINE64})
endif()

# Whether the window programs are built follows from the Qt given, also in a build folder that
# was configured before without it.
if(QUORVEL_QT_MINGW)
    set(QUORVEL_GUI ON)
else()
    set(QUORVEL_GUI OFF)
endif()
set(QUORVEL_BENCH OFF CACHE BOOL "No Google Benchmark for this compiler")
# GoogleTest is built from Debian's sources (the googletest package), with the project.
set(QUORVEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build with the project")
