# What a Windows program carries in its resources: the application manifest, the version
# information that Explorer's Properties and the installer show, and, where the build can draw
# it, the program's icon.
#
# The Windows build's Qt has no SVG support, so the pictures are drawn from the SVG sources at
# build time by the render tool, built for the build machine with the host's Qt. A build on
# Windows itself builds the tool with its own Qt, which must have Qt SVG then.
if(QUORVEL_GUI AND NOT CMAKE_CROSSCOMPILING)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Svg)
    add_executable(quorvel_host_render_icon ${PROJECT_SOURCE_DIR}/resources/tools/render_icon.cpp)
    target_link_libraries(quorvel_host_render_icon PRIVATE Qt6::Gui Qt6::Svg)
    set(QUORVEL_RENDER_TOOL $<TARGET_FILE:quorvel_host_render_icon>)
elseif(QUORVEL_GUI)
    include(ExternalProject)
    set(QUORVEL_RENDER_TOOL_DIR ${CMAKE_BINARY_DIR}/host-render-icon)
    set(QUORVEL_RENDER_TOOL ${QUORVEL_RENDER_TOOL_DIR}/quorvel_render_icon)
    # The host's compiler and Qt: no toolchain file is passed on.
    ExternalProject_Add(quorvel_host_render_icon
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/resources/tools
        BINARY_DIR ${QUORVEL_RENDER_TOOL_DIR}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${QUORVEL_RENDER_TOOL}
        EXCLUDE_FROM_ALL ON)
endif()

# quorvel_render_picture(SVG OUT SIZE...): OUT is a PNG of one SIZE, or an .ico with a picture
# of each SIZE. The target that lists OUT as a source makes it.
function(quorvel_render_picture svg out)
    if(NOT QUORVEL_RENDER_TOOL)
        message(FATAL_ERROR "No render tool to draw ${out}: the Windows pictures need the cross build of the window programs")
    endif()
    get_filename_component(dir ${out} DIRECTORY)
    get_filename_component(name ${out} NAME)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${QUORVEL_RENDER_TOOL} ${svg} ${out} ${ARGN}
        DEPENDS quorvel_host_render_icon ${svg}
        COMMENT "Picture ${name}" VERBATIM)
endfunction()

# quorvel_windows_resources(TARGET DESCRIPTION [ICON SVG]): the manifest and the version
# information of TARGET, with the icon drawn from SVG at the sizes Explorer asks for.
function(quorvel_windows_resources target description)
    cmake_parse_arguments(R "" "ICON" "" ${ARGN})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()
    set(QUORVEL_RC_NAME ${output_name})
    set(QUORVEL_RC_DESCRIPTION ${description})
    set(QUORVEL_RC_MANIFEST ${PROJECT_SOURCE_DIR}/resources/windows/quorvel.manifest)
    set(QUORVEL_RC_ICON "")
    set(depends ${QUORVEL_RC_MANIFEST})
    if(R_ICON)
        set(ico ${dir}/${output_name}.ico)
        quorvel_render_picture(${R_ICON} ${ico} 16 20 24 32 40 48 64 256)
        set(QUORVEL_RC_ICON "1 ICON \"${ico}\"")
        target_sources(${target} PRIVATE ${ico})
        list(APPEND depends ${ico})
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${dir}/${output_name}.rc @ONLY)
    target_sources(${target} PRIVATE ${dir}/${output_name}.rc)
    set_source_files_properties(${dir}/${output_name}.rc PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
