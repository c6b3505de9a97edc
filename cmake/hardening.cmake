# Hardening for every target of the build (client, service, tests, benchmarks), as gcc and
# clang offer it on ELF platforms:
#   - stack canaries in functions with arrays or address-taken locals;
#   - _FORTIFY_SOURCE=2 (checked libc string and memory calls) where the optimiser runs, and
#     not under the sanitizers, which intercept the same calls themselves;
#   - _GLIBCXX_ASSERTIONS (bounds checks in the standard containers) in builds with tests;
#   - -Wshadow beside -Wall -Wextra (errors, like them, with TUNESHELF_WERROR);
#   - -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2 on gcc and clang;
#   - position-independent executables, linked with full RELRO (-z relro -z now).

option(TUNESHELF_ASSERTIONS "Check the standard library's preconditions (_GLIBCXX_ASSERTIONS)"
  ${TUNESHELF_BUILD_TESTS})

if(NOT MSVC)
  add_compile_options(-Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wformat=2)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong)
  if(NOT TUNESHELF_SANITIZE AND NOT TUNESHELF_FUZZ)
    # Replaces whatever level the compiler may define by default.
    add_compile_options(
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
endif()

if(TUNESHELF_ASSERTIONS)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE tuneshelf_pie_output LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(WARNING "The linker cannot make position-independent executables:\n"
    "${tuneshelf_pie_output}")
endif()

if(NOT WIN32 AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
