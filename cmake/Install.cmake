# Installs a build under a prefix (DESTDIR honoured) and records what it wrote: the files, and the folders
# that did not exist before, so that Uninstall.cmake can take away exactly these.
# cmake -DBUILD=<build> -DPREFIX=<prefix> -P cmake/Install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/InstallManifest.cmake)
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
sorvik_install_prefix(prefix "${PREFIX}")
sorvik_install_manifest(manifest "${BUILD}" "${prefix}")
set(destdir "$ENV{DESTDIR}")

# Which files the install writes is known only from an install: a first one into a folder of our own
# tells which folders the real one will make.
set(staging "${BUILD}/installed/staging")
file(REMOVE_RECURSE "${staging}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${staging}
                        ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${BUILD}/install_manifest.txt" files)
file(REMOVE_RECURSE "${staging}")
set(made "")
foreach(file ${files})
    sorvik_is_under(inside "${file}" "${prefix}")
    if(NOT inside)
        message(FATAL_ERROR "The install writes ${file}, outside ${prefix}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    while(NOT folder STREQUAL prefix AND NOT IS_DIRECTORY "${destdir}${folder}")
        list(APPEND made "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
if(NOT IS_DIRECTORY "${destdir}${prefix}")
    list(APPEND made "${prefix}")
endif()
list(REMOVE_DUPLICATES made)

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}" COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${BUILD}/install_manifest.txt" files)
# A second install under the same prefix keeps the folders the first one made.
if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" before REGEX "^folder ")
    list(TRANSFORM before REPLACE "^folder " "")
    list(APPEND made ${before})
    list(REMOVE_DUPLICATES made)
endif()
set(text "")
foreach(file ${files})
    string(APPEND text "file ${file}\n")
endforeach()
foreach(folder ${made})
    string(APPEND text "folder ${folder}\n")
endforeach()
file(WRITE "${manifest}" "${text}")
message(STATUS "Recorded what was installed under ${destdir}${prefix}: ${manifest}")
