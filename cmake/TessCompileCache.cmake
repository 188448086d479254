# The compiler cache and the debug level.
#
# ccache runs with its settings on the command line of every compile, so a build started by hand,
# by the IDE or by scripts/test.sh is keyed alike: paths under the checkout are rewritten relative
# (base_dir), the build folder is not hashed (hash_dir off, its name mapped out of the debug
# information), and the precompiled headers are accepted (pch_defines, time_macros; the header
# files are fresh, so their times are not checked). A clean checkout in another folder then hits.
find_program(CCACHE_PROGRAM ccache)
find_program(TESS_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND TESS_ENV_PROGRAM)
  set(tess_launcher ${TESS_ENV_PROGRAM}
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_NOHASHDIR=true
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${tess_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${tess_launcher})
endif()
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)

# TESS_DEBUG_INFO=1 (or 0..3) replaces the build type's -g with -g<level>: lighter objects and
# links for CI, the same code. Empty keeps the build type's own debug information.
set(TESS_DEBUG_INFO "" CACHE STRING "Debug information level -g<N> in place of -g (empty: the build type's)")
if(NOT TESS_DEBUG_INFO STREQUAL "")
  if(NOT TESS_DEBUG_INFO MATCHES "^[0-3]$")
    message(FATAL_ERROR "TESS_DEBUG_INFO must be 0, 1, 2 or 3, not '${TESS_DEBUG_INFO}'")
  endif()
  foreach(lang C CXX)
    foreach(config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g[0-3]?( |$)" "\\1-g${TESS_DEBUG_INFO}\\2"
        CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()
