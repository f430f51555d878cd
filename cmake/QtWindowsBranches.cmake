# Debian has no Qt for mingw-w64, so the Qt programs are not built for Windows here. Their
# Windows branches are still compiled, for syntax and types only, against the host's Qt headers,
# which are the same on every platform but for the configuration they were built with: that
# keeps the help viewer's wide calls from rotting unseen.
find_path(QUORVEL_HOST_QT_INCLUDE QtCore/qglobal.h
          PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUORVEL_HOST_QT_INCLUDE)
    message(STATUS "No host Qt headers: the Windows branches of the Qt programs are not checked")
    return()
endif()

set(QUORVEL_QT_WINDOWS_SOURCES ui/help.cpp)
set(flags -DWIN32_LEAN_AND_MEAN -DNOMINMAX -I${PROJECT_SOURCE_DIR})
foreach(module IN ITEMS "" QtCore QtGui QtWidgets)
    list(APPEND flags -isystem ${QUORVEL_HOST_QT_INCLUDE}/${module})
endforeach()
set(stamps)
foreach(source IN LISTS QUORVEL_QT_WINDOWS_SOURCES)
    string(MAKE_C_IDENTIFIER ${source} name)
    set(stamp ${CMAKE_BINARY_DIR}/qt-windows-branches/${name}.checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only ${QUORVEL_WARNINGS}
                -Wno-attributes # Qt's export macros meet the Linux build's configuration
                ${flags} ${PROJECT_SOURCE_DIR}/${source} -MD -MF ${stamp}.d -MT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${PROJECT_SOURCE_DIR}/${source}
        DEPFILE ${stamp}.d
        COMMENT "Checking the Windows branches of ${source} against Qt's headers" VERBATIM)
    list(APPEND stamps ${stamp})
endforeach()
add_custom_target(quorvel_qt_windows_branches ALL DEPENDS ${stamps})
