# The project's warnings and, with TEZCONV_SANITIZE, its sanitizers, carried by the target
# tez_flags that every target made after this file links (link_libraries): whatever the build
# type, a build has them, and a preset's CMAKE_CXX_FLAGS_<TYPE> says only how it optimises.
option(TEZCONV_WARNINGS_AS_ERRORS "Treat the compiler's warnings as errors" ON)
set(TEZCONV_SANITIZE "" CACHE STRING
    "What -fsanitize= gets (address,undefined; thread; fuzzer-no-link,address,undefined); empty for none")

add_library(tez_flags INTERFACE)
target_compile_options(tez_flags INTERFACE -Wall -Wextra -Wpedantic
                                           $<$<BOOL:${TEZCONV_WARNINGS_AS_ERRORS}>:-Werror>)
# GCC 12 at -O3 (a plain Release build, whose compiles LTO does not optimise) finds overlaps in
# `"text" + std::string` that cannot be there (its bug 105651): said, not fatal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tez_flags INTERFACE -Wno-error=restrict)
endif()
if(TEZCONV_SANITIZE)
  # No recovery: a finding fails the run that made it.
  target_compile_options(tez_flags INTERFACE -fsanitize=${TEZCONV_SANITIZE}
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tez_flags INTERFACE -fsanitize=${TEZCONV_SANITIZE})
endif()
link_libraries(tez_flags)
