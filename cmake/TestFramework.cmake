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
    # The programs run through a script of the build's own, with Wine's settings: a crash ends
    # the program instead of waiting in Wine's debugger for ever (winedbg is turned off), and a
    # program that shows a modal box on a fatal error is ended by timeout at last.
    set(wine_path "")
    set(qt_env "")
    if(QUORVEL_GUI)
        # The window programs and their tests load Qt's DLLs and the compiler's runtime from
        # where they are, with no deploy step; Qt finds its plugins from the folder of its DLLs.
        # Wine passes no QT_* variable on to the program: WINEQT_* arrive as QT_*. A program
        # without a console logs to the debugger channel unless told to use stderr.
        set(dirs Z:${QUORVEL_QT_MINGW}/bin)
        foreach(dll IN ITEMS libstdc++-6.dll libwinpthread-1.dll)
            execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                            OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
            get_filename_component(found ${found} DIRECTORY)
            get_filename_component(found ${found} REALPATH)
            list(APPEND dirs Z:${found})
        endforeach()
        string(JOIN ";" wine_path ${dirs})
        find_path(QUORVEL_DEJAVU_FONTS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH)
        set(qt_env "export WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_QPA_FONTDIR='Z:${QUORVEL_DEJAVU_FONTS}'")
    endif()
    get_filename_component(wine_dir ${wine} DIRECTORY)
    find_program(QUORVEL_WINESERVER NAMES wineserver64 wineserver HINTS ${wine_dir} REQUIRED)
    get_filename_component(wineserver_name ${QUORVEL_WINESERVER} NAME)
    foreach(kind IN ITEMS run display)
        if(kind STREQUAL "run")
            # No display: Wine must not try to open a window.
            # The first program of a Wine session starts the prefix's server and services, and the
            # first with a window its desktop; they keep that program's output open until they
            # end, and ctest, reading it, waits for them. A program with no output that asks for
            # the desktop starts them first, under a lock that every program waits for.
            set(display "unset DISPLAY WAYLAND_DISPLAY
export WINEQT_QPA_PLATFORM=offscreen
start_session() {
    session=server-\$(stat -c '%d %i' \"\$WINEPREFIX\" | awk '{ printf \"%x-%x\", \$1, \$2 }')
    for pid in \$(pgrep -x ${wineserver_name}); do
        case \$(readlink /proc/\$pid/cwd) in */\$session) return ;; esac
    done
    timeout -k 10 120 '${wine}' rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
}
# Every program waits here until a session being started is whole: one that came up beside it
# found no window station yet. The session's programs do not inherit the lock.
exec 8>\"\$WINEPREFIX.boot\"
flock 8
start_session 8>&-
exec 8>&-")
            set(prefix ${QUORVEL_WINEPREFIX})
        else()
            # The windows platform on the display that xvfb-run gives, for OpenGL, in a prefix of
            # its own: where programs without a display run in the same prefix at the same
            # time, Wine opens no window on the display.
            # QUORVEL_WINE_ALONE: the programs on such displays run one at a time (a lock of
            # ctest's for the tests, and a file lock for the test lists the build asks for) and
            # each ends its prefix's Wine, whose desktop belongs to the display it began on: Wine
            # programs on several displays at once, or on the next one's display, wait for
            # windows that never show.
            set(display "export WINEQT_QPA_PLATFORM=windows
if [ -n \"\${QUORVEL_WINE_ALONE:-}\" ]; then
    exec 9>\"\$WINEPREFIX.lock\"
    flock 9
    timeout -k 10 600 '${wine}' \"\$@\"
    status=\$?
    '${QUORVEL_WINESERVER}' -k 2>/dev/null
    exit \$status
fi")
            set(prefix ${QUORVEL_WINEPREFIX}-display)
        endif()
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-${kind}.sh @ONLY CONTENT [[#!/bin/sh
# Runs a program of this build under Wine, in the build's own prefix (made by cmake).
# QUORVEL_WINEPREFIX chooses another prefix, for a test that needs a machine of its own.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEPREFIX="${QUORVEL_WINEPREFIX:-@prefix@}" WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'
# QUORVEL_WINEPATH, empty, runs a program with only the DLLs beside it.
export WINEPATH="${QUORVEL_WINEPATH-@wine_path@}"
@qt_env@
@display@
exec timeout -k 10 600 '@wine@' "$@"
]])
        file(CHMOD ${CMAKE_BINARY_DIR}/wine-${kind}.sh PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
    set(QUORVEL_WINE_DISPLAY_EMULATOR ${CMAKE_BINARY_DIR}/wine-display.sh)
    set(prefixes ${QUORVEL_WINEPREFIX})
    if(QUORVEL_GUI)
        list(APPEND prefixes ${QUORVEL_WINEPREFIX}-display)
    endif()
    foreach(prefix IN LISTS prefixes)
        if(NOT EXISTS ${prefix}/system.reg)
            message(STATUS "Making the Wine prefix ${prefix}")
            execute_process(COMMAND ${CMAKE_COMMAND} -E env QUORVEL_WINEPREFIX=${prefix}
                                    ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                            TIMEOUT 300 RESULT_VARIABLE booted OUTPUT_QUIET ERROR_QUIET)
            # The registry files are written when the prefix's server ends.
            execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} ${QUORVEL_WINESERVER} -w
                            TIMEOUT 120 OUTPUT_QUIET ERROR_QUIET)
            if(NOT booted STREQUAL "0" OR NOT EXISTS ${prefix}/system.reg)
                message(FATAL_ERROR "wineboot could not make the prefix ${prefix}: ${booted}")
            endif()
        endif()
    endforeach()
    # The display's windows are not left to a window manager: there is none on the test
    # display, and Wine waits two seconds for one at every window it hides or closes.
    set(display_prefix ${QUORVEL_WINEPREFIX}-display)
    if(QUORVEL_GUI AND EXISTS ${display_prefix}/user.reg)
        file(STRINGS ${display_prefix}/user.reg unmanaged REGEX "^\"Managed\"=\"N\"")
        if(NOT unmanaged)
            execute_process(COMMAND ${CMAKE_COMMAND} -E env QUORVEL_WINEPREFIX=${display_prefix}
                                    ${CMAKE_CROSSCOMPILING_EMULATOR} reg add "HKCU\\Software\\Wine\\X11 Driver"
                                    /v Managed /d N /f
                            TIMEOUT 120 RESULT_VARIABLE added OUTPUT_QUIET ERROR_QUIET)
            if(NOT added STREQUAL "0")
                message(FATAL_ERROR "could not make the windows of ${display_prefix} unmanaged: ${added}")
            endif()
        endif()
    endif()
endif()
