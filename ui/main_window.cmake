# The main window, its panels and the Preferences dialog.

add_library(quorvel_ui STATIC
    app_state.h
    main_menus.cpp
    main_toolbar.cpp
    main_window.cpp main_window.h
    model_details.cpp model_details.h
    panel_common.cpp panel_common.h
    panel_extract.cpp panel_extract.h
    panel_format.cpp panel_format.h
    panel_host.h
    panel_lists.cpp panel_lists.h
    prefs_dialog.cpp prefs_dialog.h
    window_layout.h)
target_link_libraries(quorvel_ui PUBLIC
    quorvel_operations quorvel_qt_widgets quorvel_qt_settings
    quorvel_about_help quorvel_fixer_window quorvel_resources quorvel_preview quorvel_viewer_seam quorvel_check
    Qt6::Widgets)
quorvel_warnings(quorvel_ui)
# File > Export needs nothing but nlohmann-json, which every build has; File > Import stands on
# assimp, which the cross build for Windows has not: that Quorvel has no Import, as its
# quorvel-cli refuses the command.
target_link_libraries(quorvel_ui PUBLIC quorvel_export)
if(QUORVEL_INTERCHANGE)
    target_link_libraries(quorvel_ui PUBLIC quorvel_interchange)
    target_compile_definitions(quorvel_ui PUBLIC QUORVEL_IMPORT=1)
else()
    target_compile_definitions(quorvel_ui PUBLIC QUORVEL_IMPORT=0)
endif()

add_executable(Quorvel main.cpp)
set_target_properties(Quorvel PROPERTIES OUTPUT_NAME Quorvel WIN32_EXECUTABLE ON)
target_compile_definitions(Quorvel PRIVATE
    QUORVEL_VERSION="${PROJECT_VERSION}" QUORVEL_DESKTOP_ID="${QUORVEL_APP_ID}")
target_link_libraries(Quorvel PRIVATE quorvel_ui quorvel_viewer)
if(WIN32)
    quorvel_windows_resources(Quorvel "${PROJECT_DESCRIPTION}" ICON ${PROJECT_SOURCE_DIR}/resources/icons/quorvel.svg)
endif()
quorvel_warnings(Quorvel)
install(TARGETS Quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
