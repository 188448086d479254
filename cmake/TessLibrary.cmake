# tess_library(<target> [INCLUDE <dir>...] [LINK <lib>...] [TESTLINK <lib>...])
#
# Builds one shared library from every .cpp/.c under the current folder that is not inside a
# tests/, testing/ or bench/ folder, and one test executable test_<target> from tests/*.cpp
# beneath it. A folder with no sources yet gives an interface target, so callers can link it.
function(tess_library target)
  cmake_parse_arguments(TL "" "" "INCLUDE;LINK;TESTLINK" ${ARGN})
  # Matched relative to the library's folder, so the checkout's own path never filters a source.
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp *.c)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.h)
  list(FILTER srcs EXCLUDE REGEX "^(.*/)?(tests|testing|bench)/")
  list(FILTER hdrs EXCLUDE REGEX "^(.*/)?(tests|testing|bench)/")
  if(NOT TL_INCLUDE)
    set(TL_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(srcs)
    add_library(${target} SHARED ${srcs} ${hdrs})
    target_include_directories(${target} PUBLIC ${TL_INCLUDE})
    target_link_libraries(${target} PUBLIC ${TL_LINK})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${TL_INCLUDE})
    target_link_libraries(${target} INTERFACE ${TL_LINK})
  endif()

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    add_executable(test_${target} ${tests})
    target_link_libraries(test_${target} PRIVATE ${target} tesstest_main ${TL_TESTLINK})
    tess_test_paths(test_${target}
      data "${CMAKE_CURRENT_SOURCE_DIR}/tests/data" output "${CMAKE_BINARY_DIR}/test-output"
      source "${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(test_${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
