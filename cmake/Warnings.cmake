# Strict warnings for every target of the project; errors when QUORVEL_WERROR is on.
set(QUORVEL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(QUORVEL_WERROR)
    list(APPEND QUORVEL_WARNINGS -Werror)
endif()

function(quorvel_warnings target)
    if(MSVC)
        # Sources and their texts are UTF-8, whatever the code page of the machine that builds.
        target_compile_options(${target} PRIVATE /W4 /utf-8 $<$<BOOL:${QUORVEL_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE ${QUORVEL_WARNINGS})
    endif()
endfunction()
