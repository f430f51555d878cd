# Lays out the Windows programs in a folder that runs as it is, wherever it is put: the three
# programs, the Qt DLLs and plugins they load, the compiler's runtime that Qt's DLLs need and
# the help pages. Then zips it, and writes the list of what the installer's uninstaller removes.
#   cmake -DOUT=DIR -DZIP=FILE -DQT=PREFIX -DPROGRAMS=a.exe|b.exe -DRUNTIME=x.dll|y.dll
#         -DHELP=DIR -DUNINSTALL_LIST=FILE [-DSTRIP=TOOL] -P deploy.cmake
# The copies lose their debugging information (STRIP): about a third of the size.
foreach(var OUT ZIP QT PROGRAMS RUNTIME HELP UNINSTALL_LIST)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "deploy.cmake needs ${var}")
    endif()
endforeach()
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
string(REPLACE "|" ";" RUNTIME "${RUNTIME}")

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${PROGRAMS} ${RUNTIME} DESTINATION ${OUT})
foreach(module IN ITEMS Core Gui Widgets OpenGL OpenGLWidgets)
    file(COPY ${QT}/bin/Qt6${module}.dll DESTINATION ${OUT})
endforeach()
# Qt looks for its plugins beside the program too. PNG is built into Qt's GUI library; the
# other texture formats (TIFF, which v4a models name, JPEG, TGA, WebP, GIF) and ICO are plugins.
foreach(plugin IN ITEMS platforms/qwindows styles/qwindowsvistastyle imageformats/qico imageformats/qjpeg
                        imageformats/qgif imageformats/qtiff imageformats/qtga imageformats/qwebp)
    get_filename_component(folder ${plugin} DIRECTORY)
    if(NOT EXISTS ${QT}/plugins/${plugin}.dll)
        message(FATAL_ERROR "Qt at ${QT} has no plugin ${plugin}.dll")
    endif()
    file(COPY ${QT}/plugins/${plugin}.dll DESTINATION ${OUT}/${folder})
endforeach()
file(COPY ${HELP}/ DESTINATION ${OUT}/help)

if(STRIP)
    file(GLOB_RECURSE binaries ${OUT}/*.exe ${OUT}/*.dll)
    foreach(binary IN LISTS binaries)
        execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} RESULT_VARIABLE stripped)
        if(NOT stripped STREQUAL "0")
            message(FATAL_ERROR "${STRIP} could not strip ${binary}")
        endif()
    endforeach()
endif()

# The uninstaller removes what the installer laid down, file by file, and then the folders
# when they are empty: never a file the user put there.
file(GLOB_RECURSE files RELATIVE ${OUT} ${OUT}/*)
list(SORT files)
set(lines "")
set(folders "")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" windows_name "${file}")
    string(APPEND lines "Delete \"$INSTDIR\\${windows_name}\"\n")
    get_filename_component(folder ${file} DIRECTORY)
    while(folder)
        list(APPEND folders ${folder})
        get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders) # the deepest first
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_name "${folder}")
    string(APPEND lines "RMDir \"$INSTDIR\\${windows_name}\"\n")
endforeach()
file(WRITE ${UNINSTALL_LIST} "${lines}")

get_filename_component(parent ${OUT} DIRECTORY)
get_filename_component(name ${OUT} NAME)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${name}
                WORKING_DIRECTORY ${parent} RESULT_VARIABLE zipped)
if(NOT zipped STREQUAL "0")
    message(FATAL_ERROR "could not zip ${OUT} into ${ZIP}")
endif()
