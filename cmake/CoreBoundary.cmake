# The core libraries must stand on the C++ standard library alone, so that the command-line
# tool, the tests and a plain Windows compiler can use them. quorvel_core_library() makes such
# a library and fails the configure step when one of its sources includes a Qt or platform
# header.
set(QUORVEL_FORBIDDEN_INCLUDE
    "#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt|windows\\.h|unistd\\.h|sys/|fcntl\\.h|dirent\\.h|pwd\\.h)")

function(quorvel_check_core_sources)
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        file(STRINGS "${path}" hits REGEX "${QUORVEL_FORBIDDEN_INCLUDE}")
        if(hits)
            message(FATAL_ERROR "Core source ${path} includes a toolkit or platform header: ${hits}")
        endif()
    endforeach()
endfunction()

function(quorvel_core_library name)
    add_library(${name} STATIC ${ARGN})
    quorvel_check_core_sources(${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    quorvel_warnings(${name})
endfunction()
