# The record of one `make install`: which files it wrote and which folders it made, kept in the build
# tree, one per DESTDIR and prefix, so that `make uninstall` of one prefix never touches another's.
# Included by Install.cmake and Uninstall.cmake.

# The prefix as one absolute path without a trailing slash.
function(sorvik_install_prefix out prefix)
    get_filename_component(absolute "${prefix}" ABSOLUTE)
    cmake_path(NORMAL_PATH absolute)
    string(REGEX REPLACE "(.)/+$" "\\1" absolute "${absolute}")
    set(${out} "${absolute}" PARENT_SCOPE)
endfunction()

# The manifest's file for this DESTDIR and prefix in the build tree.
function(sorvik_install_manifest out build prefix)
    string(SHA256 key "$ENV{DESTDIR}\n${prefix}")
    string(SUBSTRING "${key}" 0 16 key)
    set(${out} "${build}/installed/${key}.txt" PARENT_SCOPE)
endfunction()

# True when path lies strictly under prefix.
function(sorvik_is_under out path prefix)
    string(LENGTH "${prefix}/" length)
    string(SUBSTRING "${path}/" 0 ${length} head)
    if(head STREQUAL "${prefix}/" AND NOT path STREQUAL prefix)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()
