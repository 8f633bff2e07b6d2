# The functions every folder's CMakeLists.txt makes its targets with: sorvik_library, sorvik_tests,
# sorvik_program, sorvik_fuzzer. Sources are found by glob, so a new file only needs a new configure.
include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnityBatches.cmake)
include(GoogleTest)

# sorvik_all_targets(<var> <dir>): the targets of dir and of every folder below it.
function(sorvik_all_targets var dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        sorvik_all_targets(below ${subdir})
        list(APPEND targets ${below})
    endforeach()
    set(${var} ${targets} PARENT_SCOPE)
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
    if(ARG_PCH)
        sorvik_share_precompiled(${name} LIBRARY ${ARG_PCH})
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
    list(LENGTH sources count)
    # The set-up of Qt test programs comes first: it has no using-directive, so the test sources can join its
    # unit (UnityBatches.cmake).
    if(ARG_QT)
        list(PREPEND sources ${PROJECT_SOURCE_DIR}/tests/support/QtTestProgram.cpp)
    endif()
    add_executable(${name} ${sources})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    target_link_libraries(${name} PRIVATE sorvik_test_support ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    if(ARG_NEEDS)
        add_dependencies(${name} ${ARG_NEEDS})
    endif()
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
    sorvik_test_flags(${name})
    # A test program is as few units as its names allow (UnityBatches.cmake): its files repeat the same test,
    # Qt and fixture headers and templates, and nothing else waits for it, so the build has parallel work
    # enough without splitting it further.
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
    # For a handful of files the standard lists cost more than they save; a target's own list still counts.
    if(count GREATER 4 OR ARG_PCH)
        sorvik_share_precompiled(${name} TEST ${SORVIK_PCH_STD} ${SORVIK_PCH_JSON} ${SORVIK_PCH_TESTS} ${ARG_PCH})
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

# sorvik_fuzzer(<name> LIBS <deps...> [SOURCES <files...>])
# A libFuzzer harness, <name>.cpp in the calling folder, for the fuzz preset (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer): linked with the libraries it reaches, or with the few sources it reaches where
# their library would bring much more to compile. fuzz/run.sh runs each harness listed in fuzzers.txt.
function(sorvik_fuzzer name)
    cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    set_property(GLOBAL APPEND PROPERTY SORVIK_FUZZERS ${name})
    get_property(fuzzers GLOBAL PROPERTY SORVIK_FUZZERS)
    file(WRITE ${PROJECT_BINARY_DIR}/fuzzers.txt "${fuzzers}")
endfunction()
