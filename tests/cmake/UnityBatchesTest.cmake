# cmake -DSOURCE_DIR=<checkout> -DWORK=<folder> -DCXX=<compiler> -P UnityBatchesTest.cmake
# Sources that give their helpers the same natural names are drawn into batches that compile, each batch
# joined the way CMake's unity build joins it; the same sources joined all at once do not.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/UnityBatches.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(failures "")
# expect(<text> <condition...>): records the text unless the condition holds.
macro(expect text)
    if(NOT (${ARGN}))
        list(APPEND failures "${case}: ${text}")
    endif()
endmacro()

# Every case holds sources that clash, or would leak a directive to one without it, when all are joined.
set(cases "")
function(source case name text)
    file(WRITE ${WORK}/${case}/${name} "${text}")
    set_property(GLOBAL APPEND PROPERTY files_${case} ${WORK}/${case}/${name})
    set_property(GLOBAL APPEND PROPERTY cases ${case})
endfunction()
source(same_helper A.cpp [[
namespace {
int column(int x)
{
    return x + 1;
}
} // namespace
int a() { return column(1); }
]])
source(same_helper B.cpp [[
namespace {
int column(int x)
{
    return x + 2;
}
} // namespace
int b() { return column(2); }
]])
source(same_constant A.cpp [[
namespace sorvik {
constexpr int kHeight = 20;
int a() { return kHeight; }
} // namespace sorvik
]])
source(same_constant B.cpp [[
namespace sorvik {
namespace {
constexpr int kHeight = 30;
} // namespace
int b() { return kHeight; }
} // namespace sorvik
]])
source(same_constant C.cpp [[
namespace sorvik {
static int kHeight = 40;
int c() { return kHeight; }
} // namespace sorvik
]])
source(same_template A.cpp [[
namespace {
template<typename T> T twice(T x)
{
    return x + x;
}
} // namespace
int a() { return twice(1); }
]])
source(same_template B.cpp [[
namespace {
template<typename T> T twice(T x)
{
    return 2 * x;
}
} // namespace
int b() { return twice(2); }
]])
source(same_class A.cpp [[
namespace {
struct Rig
{
    int a = 1;
};
} // namespace
int a() { return Rig {}.a; }
]])
source(same_class B.cpp [[
namespace {
class Rig
{
public:
    int b = 2;
};
} // namespace
int b() { return Rig {}.b; }
]])
source(same_test A.cpp [[
#define TEST(suite, name) struct suite##_##name { }
TEST(Store, Loads);
]])
source(same_test B.cpp [[
#define TEST(suite, name) struct suite##_##name { }
TEST(Store, Loads);
]])
source(directives_differ A.cpp [[
namespace x {
inline int v() { return 1; }
} // namespace x
using namespace x;
int a() { return v(); }
]])
source(directives_differ B.cpp [[
namespace y {
inline int v() { return 2; }
} // namespace y
using namespace y;
int b() { return v(); }
]])
get_property(cases GLOBAL PROPERTY cases)
list(REMOVE_DUPLICATES cases)

# Joins sources as a unity file does; sets ok to whether the result compiles.
function(compiles var name)
    set(text "")
    foreach(file ${ARGN})
        string(APPEND text "#include \"${file}\"\n")
    endforeach()
    file(WRITE ${WORK}/${name}.cxx "${text}")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${WORK}/${name}.cxx RESULT_VARIABLE result
                    OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
        set(${var} TRUE PARENT_SCOPE)
    else()
        set(${var} FALSE PARENT_SCOPE)
    endif()
endfunction()

foreach(case ${cases})
    get_property(files GLOBAL PROPERTY files_${case})
    compiles(all_at_once ${case}_all ${files})
    expect("the fixture compiles joined all at once, so it shows nothing" NOT all_at_once)

    sorvik_unity_groups(groups 0 ${files})
    set(distinct ${groups})
    list(REMOVE_DUPLICATES distinct)
    foreach(group ${distinct})
        set(members "")
        foreach(file member IN ZIP_LISTS files groups)
            if(member EQUAL group)
                list(APPEND members ${file})
            endif()
        endforeach()
        compiles(ok ${case}_${group} ${members})
        expect("batch ${group} (${members}) does not compile" ok)
    endforeach()
endforeach()

# A directive never reaches a source that did not ask for it: a source that forgot one fails in its batch as
# it does alone, though joined after another that has it, it would compile.
set(case directive_leaks)
source(directive_leaks A.cpp [[
namespace lib {
int value();
} // namespace lib
using namespace lib;
int a() { return value(); }
]])
source(directive_leaks B.cpp [[
namespace lib {
int value();
} // namespace lib
int b() { return value(); }
]])
compiles(leaked directive_leaks_leaked ${WORK}/directive_leaks/A.cpp ${WORK}/directive_leaks/B.cpp)
expect("the fixture's directive does not reach the source after it" leaked)
sorvik_unity_groups(groups 0 ${WORK}/directive_leaks/A.cpp ${WORK}/directive_leaks/B.cpp)
list(JOIN groups "," groups)
expect("the source without the directive joined the batch after the other: ${groups}" groups STREQUAL "1,2")

# Sources that repeat a declaration word for word, or declare nothing of their own, share one batch; the
# size caps a batch.
set(case shared)
source(shared A.cpp [[
#include <filesystem>
#include <string>
#include <vector>
namespace fs = std::filesystem;
using Args = std::vector<std::string>;
struct Widget
{
    int height() const;
    int width() const;
};
int Widget::height() const { return 1; }
]])
source(shared B.cpp [[
#include <filesystem>
#include <string>
#include <vector>
namespace fs = std::filesystem;
using Args = std::vector<std::string>;
int Widget::width() const { return 2; }
]])
source(shared C.cpp [[
int plain() { return 3; }
]])
sorvik_unity_groups(groups 0 ${WORK}/shared/A.cpp ${WORK}/shared/B.cpp ${WORK}/shared/C.cpp)
list(JOIN groups "," groups)
expect("repeated aliases split the batch: ${groups}" groups STREQUAL "1,1,1")
sorvik_unity_groups(groups 2 ${WORK}/shared/A.cpp ${WORK}/shared/B.cpp ${WORK}/shared/C.cpp)
list(JOIN groups "," groups)
expect("a batch of two took more: ${groups}" groups STREQUAL "1,1,2")

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "unity batches: every case holds")
