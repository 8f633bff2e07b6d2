# Removes what the last `cmake --install` of a build wrote (its install_manifest.txt, which lists paths
# without DESTDIR: run it with the same DESTDIR), then our own folders when they are left empty.
# Folders shared with other software stay.
# cmake -DMANIFEST=<build>/install_manifest.txt -DPREFIX=<prefix> -P cmake/Uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to remove: ${MANIFEST} is missing (run make install first)")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(listed ${installed})
    set(file "$ENV{DESTDIR}${listed}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    endif()
endforeach()
foreach(folder libexec/disk-sorvik share/doc/disk-sorvik)
    set(path "$ENV{DESTDIR}${PREFIX}/${folder}")
    if(IS_DIRECTORY "${path}")
        file(GLOB left LIST_DIRECTORIES true "${path}/*" "${path}/.*")
        if(NOT left)
            file(REMOVE_RECURSE "${path}")
        endif()
    endif()
endforeach()
