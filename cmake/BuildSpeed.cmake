# How every build stays quick and its tree small (a cold .ci/run on two cores, every build tree under a few
# GB). Each mechanism is one function here, called once by the top CMakeLists.txt; the precompiled headers
# and the unity batches have files of their own (PrecompiledHeaders.cmake, UnityBatches.cmake).

# ccache, when there is one. It hashes paths inside the checkout relative to it and leaves the build folder
# out, so a clone in another folder, or another preset's tree, reuses what an earlier build cached; the
# precompiled headers need the sloppiness ccache documents for them. The prefix map keeps debug information
# and file names relative to the checkout, so an object from the cache never names another clone's folder
# (debug from the checkout's root).
function(sorvik_use_ccache)
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
    find_program(CCACHE_PROGRAM ccache)
    if(CCACHE_PROGRAM)
        set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM}
            PARENT_SCOPE)
    endif()
endfunction()

# Static libraries are thin archives: they name their objects rather than hold a copy of each, which took as
# much room again as the objects themselves. Only the build's own programs link them.
function(sorvik_thin_archives)
    foreach(lang C CXX)
        set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>" PARENT_SCOPE)
        set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>" PARENT_SCOPE)
    endforeach()
endfunction()

# Debug information kept small on disk: forty test programs link the same libraries, and each used to carry
# all of their debug information, most of the build tree's size and much of its link time. With
# SORVIK_SPLIT_DWARF it stays in a .dwo beside each object (gdb finds them by the paths the programs name),
# and what programs keep is compressed. The sanitizer build keeps it in the objects, compressed, since the
# sanitizers' own symbolizer reads no .dwo and would report no file and line; it keeps only functions and
# lines (-g1, its preset), which is all a sanitizer's report names.
function(sorvik_small_debug_info)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    if(SORVIK_SPLIT_DWARF)
        add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
    else()
        add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
    endif()
    add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:LINKER:--compress-debug-sections=zlib>)
endfunction()

# A faster linker than Debian's default for the builds that are only tested: gold for GCC's builds, about
# three times faster for each of their eighty programs, and LLVM's lld for clang's (the fuzzing preset),
# a third of the time again. The package keeps Debian's default, as does a system that lacks them (probed
# once, when a tree is configured).
function(sorvik_fast_linker)
    include(CheckLinkerFlag)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        check_linker_flag(CXX -fuse-ld=gold SORVIK_HAVE_GOLD)
        if(SORVIK_HAVE_GOLD)
            add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-fuse-ld=gold>)
        endif()
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        check_linker_flag(CXX -fuse-ld=lld SORVIK_HAVE_LLD)
        if(SORVIK_HAVE_LLD)
            add_link_options(-fuse-ld=lld)
        endif()
    endif()
endfunction()

# The package is built with Debian's own flags, all hardening features on: stack protector, fortified
# functions, read-only relocations bound at load time, position-independent programs. Their -g is left
# out: the programs are linked stripped. Fortified glibc marks more calls warn_unused_result than our
# everyday builds see: reported, but they do not stop the package's build.
function(sorvik_dpkg_buildflags)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
        set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
        execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${kind} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(REMOVE_ITEM flags -g)
        set(${kind} ${flags})
    endforeach()
    add_compile_options(${CPPFLAGS} "$<$<COMPILE_LANGUAGE:CXX>:${CXXFLAGS}>" "$<$<COMPILE_LANGUAGE:C>:${CFLAGS}>"
                        -Wno-error=unused-result)
    add_link_options(${LDFLAGS})
    message(STATUS "dpkg-buildflags: ${CPPFLAGS} ${CXXFLAGS} ${LDFLAGS}")
endfunction()
