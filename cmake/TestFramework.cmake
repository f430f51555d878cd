# GoogleTest: the installed one, or built from sources with the project where the compiler has
# none of its own (the Windows cross-build builds Debian's googletest sources).
set(QUORVEL_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build with the project instead of an installed GoogleTest")

if(QUORVEL_GTEST_SOURCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${QUORVEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()

# Test programs built for Windows run under Wine, in a prefix of the build's own that is made
# once, here, so that tests started side by side never race to create it. No display: Wine
# must not try to open a window, nor offer to install its browser or .NET runtime. The locale
# is fixed, so the prefix is an en-US one with the ANSI code page 1252 wherever it is made.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "The tests of a cross-build run under an emulator (for Windows, wine64 from "
                        "Debian's wine64 package); without one, configure with -DQUORVEL_TESTS=OFF")
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    set(QUORVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
        LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEPREFIX=${QUORVEL_WINEPREFIX} WINEARCH=win64 WINEDEBUG=-all
        "WINEDLLOVERRIDES=mscoree,mshtml=" ${wine})
    if(NOT EXISTS ${QUORVEL_WINEPREFIX}/system.reg)
        message(STATUS "Making the Wine prefix ${QUORVEL_WINEPREFIX}")
        execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                        TIMEOUT 300 RESULT_VARIABLE booted OUTPUT_QUIET ERROR_QUIET)
        if(NOT booted STREQUAL "0" OR NOT EXISTS ${QUORVEL_WINEPREFIX}/system.reg)
            message(FATAL_ERROR "wineboot could not make the prefix ${QUORVEL_WINEPREFIX}: ${booted}")
        endif()
    endif()
endif()
