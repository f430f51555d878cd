# The About box and the help viewer.
add_library(quorvel_about_help STATIC
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp ${CMAKE_CURRENT_LIST_DIR}/about_box.h
    ${CMAKE_CURRENT_LIST_DIR}/help.cpp ${CMAKE_CURRENT_LIST_DIR}/help.h)
target_include_directories(quorvel_about_help PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorvel_about_help PUBLIC Qt6::Widgets PRIVATE quorvel_resources quorvel_qt_widgets)
if(NOT WIN32)
    target_link_libraries(quorvel_about_help PRIVATE Qt6::Svg)
endif()
# The About box shows the identity the build gives the program, never a copy of it.
target_compile_definitions(quorvel_about_help PRIVATE
    QUORVEL_APPLICATION_TITLE="${PROJECT_NAME}"
    QUORVEL_FILE_DESCRIPTION="${PROJECT_DESCRIPTION}"
    QUORVEL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    QUORVEL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    QUORVEL_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    # Where the installed pages are, from the installed program's folder.
    QUORVEL_HELP_FROM_PROGRAM="${QUORVEL_HELP_FROM_PROGRAM}")
quorvel_warnings(quorvel_about_help)
