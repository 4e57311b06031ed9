# Compiler and linker options for the programs as a distribution builds
# them: hardened optimised builds, and objects that do not depend on where
# the tree and the build lie, so that one commit always gives the same bytes.
# Included once zent_build_flags, the options every target links, exists.

# Hardened as Debian hardens its packages: _FORTIFY_SOURCE (which needs the
# optimiser, so not in Debug builds), a strong stack protector, stack clash
# protection and control-flow protection where the compiler has them,
# position-independent executables, and read-only relocations bound at
# start-up. ELF hosts only: the Windows programs link another runtime.
option(ZENT_HARDEN "Harden the programs (fortify, stack protector, PIE, relro and now)" ON)
if(ZENT_HARDEN AND NOT WIN32 AND NOT ZENT_SANITIZE)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  include(CheckCXXSourceCompiles)
  # _FORTIFY_SOURCE is defined here only where the build optimises (the
  # flags of the build type and those of whoever builds, such as a
  # distribution's -O0 for noopt) and nothing defined it before: a level the
  # compiler or the environment chose, as a distribution's 3, is kept, and a
  # second definition would be warned about. ZENT_FORTIFIED tells the
  # hardening test whether fortified functions are to be expected.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_${build_type}}")
  set(CMAKE_REQUIRED_QUIET ON)
  unset(ZENT_OPTIMISED CACHE)  # asked again at each configure: the flags may have changed
  unset(ZENT_FORTIFY_PRESET CACHE)
  check_cxx_source_compiles("#if !defined(__OPTIMIZE__)\n#error\n#endif\nint main() {}"
                            ZENT_OPTIMISED)
  check_cxx_source_compiles("#if !defined(_FORTIFY_SOURCE)\n#error\n#endif\nint main() {}"
                            ZENT_FORTIFY_PRESET)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  set(ZENT_FORTIFIED OFF)
  if(ZENT_OPTIMISED)
    set(ZENT_FORTIFIED ON)
    if(NOT ZENT_FORTIFY_PRESET)
      target_compile_options(zent_build_flags INTERFACE -D_FORTIFY_SOURCE=2)
    endif()
  endif()
  target_compile_options(zent_build_flags INTERFACE -fstack-protector-strong)
  check_cxx_compiler_flag(-fstack-clash-protection ZENT_HAVE_STACK_CLASH_PROTECTION)
  if(ZENT_HAVE_STACK_CLASH_PROTECTION)
    target_compile_options(zent_build_flags INTERFACE -fstack-clash-protection)
  endif()
  check_cxx_compiler_flag(-fcf-protection ZENT_HAVE_CF_PROTECTION)
  if(ZENT_HAVE_CF_PROTECTION)
    target_compile_options(zent_build_flags INTERFACE -fcf-protection)
  endif()
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  target_link_options(zent_build_flags INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

# Paths in the objects (file names of run-time error places, debug
# information) relative to the tree and the build directory; the later map
# wins where both apply, as for a build directory inside the tree.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(zent_build_flags INTERFACE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
endif()

# Strips the .comment section (the compiler's name and version, one per
# object) from a program after it is linked; a package has no use for it.
function(zent_without_comment target)
  if(CMAKE_OBJCOPY AND NOT WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
                       VERBATIM)
  endif()
endfunction()
