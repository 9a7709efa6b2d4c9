# Warnings for the project's own targets; third-party headers come in as system includes.
set(OSTREL_WARNING_OPTIONS
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  $<$<BOOL:${OSTREL_WERROR}>:-Werror>)

add_library(ostrel_warnings INTERFACE)
target_compile_options(ostrel_warnings INTERFACE ${OSTREL_WARNING_OPTIONS} -Wnull-dereference)

# The tests' own. CI runs the unit tests on the optimised Release build too, and there GCC 12 reports
# string copies and pointers inside the standard library's, Qt's and GoogleTest's inlined code as
# overflows and null dereferences that cannot happen (vector::insert of a few bytes, an
# istreambuf_iterator); in optimised builds of the tests those checks are off. The Debug build of the
# tests, and the program in every build, keep them; clang (the fuzz build) has none of them wrong.
set(gcc_optimised $<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>)
add_library(ostrel_test_warnings INTERFACE)
target_compile_options(ostrel_test_warnings INTERFACE ${OSTREL_WARNING_OPTIONS}
  $<$<NOT:${gcc_optimised}>:-Wnull-dereference>
  $<${gcc_optimised}:-Wno-restrict>
  $<${gcc_optimised}:-Wno-stringop-overflow>
  $<${gcc_optimised}:-Wno-stringop-overread>)
