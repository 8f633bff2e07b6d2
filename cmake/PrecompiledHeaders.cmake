# Precompiled headers: the standard and third-party headers most units of a target parse, compiled once. A
# precompiled header is a few hundred MB and most of a minute of compiling, so targets that list the same
# headers share one: the libraries that name a list (PCH of sorvik_library) share the header the first of
# them builds, and every test program shares the one of its list (sorvik_tests). Only headers from outside
# the checkout belong here, so the header is the same in every clone and ccache can share it.

# The lists targets name.
set(SORVIK_PCH_STD <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <thread> <vector>)
set(SORVIK_PCH_JSON <nlohmann/json.hpp>)
set(SORVIK_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)
# The Qt Widgets libraries' list, and the Qt Widgets test programs' own addition to the lists above.
set(SORVIK_PCH_WIDGETS <QApplication> <QColor> <QFont> <QIcon> <QLabel> <QObject> <QPainter> <QPainterPath> <QString>
    <QWidget> <functional> <memory> <optional> <string> <vector>)
set(SORVIK_PCH_WIDGET_TESTS <QApplication> <QWidget>)

# sorvik_precompile(<target> <headers...>): a header of the target's own.
function(sorvik_precompile target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    sorvik_precompiled_flags(${target})
endfunction()

# sorvik_share_precompiled(<target> LIBRARY|TEST <headers...>)
# Gives the target the precompiled header of these headers that another target builds. GCC takes one built
# for another target when the flags that shape it agree: the optimisation level, position-independent code
# for a library or a program, and every definition the builder had (a user may add definitions, as long as
# no header in it reads them). Should a flag ever differ, GCC refuses the header with -Winvalid-pch, which
# fails the build instead of going slow. So the builder has the fewest definitions: for libraries the first
# library that names the list (SorvikUI comes before the other Qt Widgets libraries); for test programs,
# whatever they link, a program of its own that links only what the headers need (Qt Widgets for a list with
# Qt headers) and builds in the time of the header alone.
function(sorvik_share_precompiled target kind)
    string(MD5 key "${kind};${ARGN}")
    string(SUBSTRING ${key} 0 8 key)
    get_property(owner GLOBAL PROPERTY SORVIK_PCH_OWNER_${key})
    if(NOT owner AND kind STREQUAL "LIBRARY")
        set_property(GLOBAL PROPERTY SORVIK_PCH_OWNER_${key} ${target})
        sorvik_precompile(${target} ${ARGN})
        return()
    endif()
    if(NOT owner)
        set(owner sorvik_test_headers_${key})
        set_property(GLOBAL PROPERTY SORVIK_PCH_OWNER_${key} ${owner})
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
    target_precompile_headers(${target} REUSE_FROM ${owner})
    sorvik_precompiled_flags(${target})
endfunction()

# With the headers precompiled GCC inlines differently, and its known false warnings about the copies inside
# std::string (array-bounds, stringop-overflow and -overread, restrict) fail the build. Clang writes the
# header's time into it unless told not to, and ccache then reuses nothing compiled with it.
function(sorvik_precompiled_flags target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                               -Wno-restrict)
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
endfunction()

# sorvik_moc_units_without_pch(<dir>)
# Sources include the moc output of their own header (#include "moc_<name>.cpp"), compiled with the rest of
# their unit; what remains for a target's mocs_compilation.cpp is a header without a source of its own, or
# nothing. Loading a precompiled header took that unit seconds even when it was empty, in every target with
# moc, so it goes without. Call once all folders have joined the build.
function(sorvik_moc_units_without_pch dir)
    sorvik_all_targets(targets ${dir})
    foreach(target ${targets})
        get_target_property(moc ${target} AUTOMOC)
        if(moc)
            get_target_property(binary ${target} BINARY_DIR)
            set_source_files_properties(${binary}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()
