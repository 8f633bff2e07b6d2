# Helpers shared by every folder's CMakeLists.txt.
include(GoogleTest)

# Precompiled headers: the standard and third-party headers most units of a target parse, compiled once
# for all the libraries, or all the test programs, that list the same headers. Only headers from
# outside the checkout belong here, so the precompiled header is the same in every clone and ccache can
# share it. A target names its lists with PCH (sorvik_library, sorvik_tests); Qt targets use the lists below.
set(SORVIK_PCH_STD <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <thread> <vector>)
set(SORVIK_PCH_JSON <nlohmann/json.hpp>)
set(SORVIK_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)
# The Qt Widgets libraries' list, and the Qt Widgets test programs' own addition to the lists above.
set(SORVIK_PCH_WIDGETS <QApplication> <QColor> <QFont> <QIcon> <QLabel> <QObject> <QPainter> <QPainterPath> <QString>
    <QWidget> <functional> <memory> <optional> <string> <vector>)
set(SORVIK_PCH_WIDGET_TESTS <QApplication> <QWidget>)

# sorvik_precompile(<target> <headers...>)
function(sorvik_precompile target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    sorvik_precompiled_warnings(${target})
endfunction()

# sorvik_reuse_precompiled(<target> <owner>)
# A precompiled header is a few hundred MB and most of a minute of compiling, and GCC takes one built for
# another target when the flags that shape it agree: the optimisation level, position-independent code for
# a library or a program, and every definition the builder had (the user may add definitions, as long as no
# header in it reads them). Should a flag ever differ, GCC refuses the header with -Winvalid-pch, which fails
# the build instead of going slow.
function(sorvik_reuse_precompiled target owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    sorvik_precompiled_warnings(${target})
endfunction()

# Every target compiles its sources sixteen to a unit (CMAKE_UNITY_BUILD, set before the folders join the
# build). Most of a source's compile is the Qt, standard and test headers and the templates every source of
# its target repeats, so a cold build takes far less time this way. Names in a source's anonymous namespace
# must then differ from those of the other sources of its target. A class of a header whose private part
# holds a type of the source's anonymous namespace is fine in a source of its own and only looks shared
# once sources are joined, so that warning is off.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# sorvik_test_precompile(<target> <headers...>)
# Test programs share their precompiled headers too, whatever they link: each list is built by a program of
# its own that links only what the headers need (Qt Widgets for a list with Qt headers), so it has no
# definition that some test program lacks, and it builds in the time of the header alone.
function(sorvik_test_precompile target)
    string(MD5 key "${ARGN}")
    string(SUBSTRING ${key} 0 8 key)
    set(owner sorvik_test_headers_${key})
    if(NOT TARGET ${owner})
        set(source ${PROJECT_BINARY_DIR}/generated/test_headers.cpp)
        if(NOT EXISTS ${source})
            file(WRITE ${source} "int main() { return 0; }\n")
        endif()
        add_executable(${owner} ${source})
        target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
        if(ARGN MATCHES "<Q")
            target_link_libraries(${owner} PRIVATE Qt6::Widgets)
        endif()
        sorvik_test_flags(${owner})
        sorvik_precompile(${owner} ${ARGN})
    endif()
    sorvik_reuse_precompiled(${target} ${owner})
endfunction()

# The flags of every test program, and of the programs that build their precompiled headers.
function(sorvik_test_flags target)
    # Qt Test defines its test's own build and source folders for every file, which would make each
    # folder's precompiled header its own; no test here asks Qt Test for its data files.
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    # Test code is built for debugging, not speed: optimising it cost more than half of its build time.
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
    # Qt asks the code that uses it for -fPIC rather than -fPIE; every test program takes it, so that one
    # precompiled header fits those that use Qt and those that do not.
    target_compile_options(${target} PRIVATE -fPIC)
    sorvik_warnings(${target})
endfunction()

# With the headers precompiled GCC inlines differently, and its known false warnings about the copies
# inside std::string (array-bounds, stringop-overflow and -overread, restrict) fail the build.
function(sorvik_precompiled_warnings target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                               -Wno-stringop-overread -Wno-restrict)
    endif()
endfunction()

# sorvik_sources(<var> <patterns...>)
# Files matching the patterns in the calling folder and its subfolders, leaving out subfolders that
# build their own target (those that hold a CMakeLists.txt).
function(sorvik_sources var)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list ${own_lists})
        get_filename_component(dir ${list} DIRECTORY)
        list(FILTER found EXCLUDE REGEX "^${dir}/")
    endforeach()
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# Warnings for our own targets; errors too in the default preset.
function(sorvik_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(SORVIK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# sorvik_library(<name> [QT] LIBS <deps...> [PCH <headers...>])
# A static library from every .cpp in the calling folder and its subfolders (see sorvik_sources).
function(sorvik_library name)
    cmake_parse_arguments(ARG "QT" "" "LIBS;PCH" ${ARGN})
    sorvik_sources(sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    sorvik_sources(headers ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    # Libraries that list the same headers share one precompiled header: the first of them builds it, the
    # others reuse it. The first must have the fewest definitions: the Qt Widgets libraries name SorvikUI's
    # list, and SorvikUI comes first.
    if(ARG_PCH)
        string(MAKE_C_IDENTIFIER "${ARG_PCH}" key)
        get_property(owner GLOBAL PROPERTY SORVIK_LIBRARY_PCH_${key})
        if(owner)
            sorvik_reuse_precompiled(${name} ${owner})
        else()
            sorvik_precompile(${name} ${ARG_PCH})
            set_property(GLOBAL PROPERTY SORVIK_LIBRARY_PCH_${key} ${name})
        endif()
    endif()
    sorvik_warnings(${name})
endfunction()

# sorvik_skips_labels(<var> <labels...>)
# Sets var when this build leaves out tests with any of the labels (SORVIK_SKIP_TEST_LABELS): a folder
# asks before it makes a program that only such tests start.
function(sorvik_skips_labels var)
    set(skipped FALSE)
    foreach(label ${ARGN})
        if(label IN_LIST SORVIK_SKIP_TEST_LABELS)
            set(skipped TRUE)
        endif()
    endforeach()
    set(${var} ${skipped} PARENT_SCOPE)
endfunction()

# sorvik_tests(<name> LIBS <deps...> [LABELS <labels...>] [ENV <VAR=value...>] [PCH <headers...>]
#              [NEEDS <targets...>] [DEFINES <definitions...>] [PROPERTIES <test properties...>])
# One GoogleTest executable from every .cpp in the calling folder and its subfolders (see sorvik_sources).
# Qt Widgets tests carry the label gui, tests that start a program of ours end to end e2e, session-bus
# tests dbus. NEEDS names what is built before the tests run (the programs they start, files they read).
# A build that leaves the tests out (SORVIK_SKIP_TEST_LABELS) makes no target, so a folder says all of
# this here rather than to a target that may not exist. PROPERTIES go to each of its tests (RESOURCE_LOCK
# for tests that must take turns, so that waiting does not count against their time-out). Where the tests find fixtures and programs:
# tests/support/TestPaths.h.
function(sorvik_tests name)
    cmake_parse_arguments(ARG "QT" "" "LIBS;LABELS;ENV;PCH;NEEDS;DEFINES;PROPERTIES" ${ARGN})
    sorvik_sources(sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    sorvik_skips_labels(skipped ${ARG_LABELS})
    if(skipped)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE sorvik_test_support ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    if(ARG_NEEDS)
        add_dependencies(${name} ${ARG_NEEDS})
    endif()
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
    sorvik_test_flags(${name})
    # A test program is one unit: its files repeat the same test, Qt and fixture headers and templates, and
    # nothing else waits for it, so the build has parallel work enough without splitting it.
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
    # For a handful of files the standard lists cost more than they save; a target's own list still counts.
    list(LENGTH sources count)
    if(count GREATER 4 OR ARG_PCH)
        sorvik_test_precompile(${name} ${SORVIK_PCH_STD} ${SORVIK_PCH_JSON} ${SORVIK_PCH_TESTS} ${ARG_PCH})
    endif()
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QtTestProgram.cpp)
    endif()
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" TIMEOUT 120)
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    list(APPEND props ${ARG_PROPERTIES})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# Programs: the app goes to bin/, everything else to libexec/disk-sorvik/.
function(sorvik_program name output_name)
    cmake_parse_arguments(ARG "BIN" "" "" ${ARGN})
    if(ARG_BIN)
        set(dir ${SORVIK_BIN_DIR})
    else()
        set(dir ${SORVIK_LIBEXEC_DIR})
    endif()
    # Programs are linked stripped and with their installed run path, so installing copies them byte for
    # byte: the engine's hash that the build compiles into the others is then the installed file's.
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output_name} RUNTIME_OUTPUT_DIRECTORY ${dir}
                          BUILD_WITH_INSTALL_RPATH ON)
    target_link_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)
    # Stripping leaves the compiler's name and version (.comment), which nothing reads: dropped as Debian's
    # own packages drop it, before the engine's hash is taken.
    add_custom_command(TARGET ${name} POST_BUILD COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                       $<TARGET_FILE:${name}> VERBATIM)
    sorvik_warnings(${name})
    # packaging/ installs every program named here.
    set_property(GLOBAL APPEND PROPERTY SORVIK_PROGRAMS ${name})
endfunction()

# The group whose shared container the app, the monitor and the widget host use.
set(SORVIK_APP_GROUP "QT7XM2KP4N.com.qetra.DiskSorvik")

# sorvik_moc_units_without_pch(<dir>)
# Sources include the moc output of their own header (#include "moc_<name>.cpp"), compiled with the rest of
# their unit; what remains for a target's mocs_compilation.cpp is a header without a source of its own, or
# nothing. Loading a precompiled header took that unit seconds even when it was empty, in every target with
# moc, so it goes without. Call once all folders have joined the build.
function(sorvik_moc_units_without_pch dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(moc ${target} AUTOMOC)
        if(moc)
            get_target_property(binary ${target} BINARY_DIR)
            set_source_files_properties(${binary}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        sorvik_moc_units_without_pch(${subdir})
    endforeach()
endfunction()
