# tess_test_paths(<target> <key> <value> [<key> <value>...])
#
# Writes "<executable>.paths" beside the test executable: the folders and programs its tests read
# through tesstest::TestPath (testing/tess_test_paths.h). Kept out of the compile lines, so a
# checkout in another folder compiles to the same objects and hits the compiler cache. Values may
# hold generator expressions ($<TARGET_FILE:...>).
function(tess_test_paths target)
  set(args ${ARGN})
  set(content "")
  while(args)
    list(POP_FRONT args key value)
    string(APPEND content "${key}=${value}\n")
  endwhile()
  file(GENERATE OUTPUT "$<TARGET_FILE:${target}>.paths" CONTENT "${content}")
endfunction()
