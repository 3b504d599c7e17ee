# ctest entries for a GoogleTest program, a few tests of one suite each.
#
# Every ctest entry is a process of its own, and a process of a sanitizer
# build costs about a third of a second to start and to check for leaks at
# its end: one entry per test spent more time starting processes than
# testing. An entry here runs up to MENTOVA_TEST_BATCH tests of one suite in
# one process, in the order the program lists them, so the tests of a suite
# must also pass one after another (the fixtures put back what they change).
# Each entry writes its tests' results as GoogleTest XML under
# test-results/, which the test command reads for its slowest tests.
#
# A suite instantiated as Piece/ is one long run cut in pieces (a test
# per seed range): each of its tests is an entry of its own, so that no
# entry holds two slow pieces and the pieces run side by side.
#
# Used as a module: mentova_add_test_batches(TARGET) lists the program's
# tests after each link and names the entries PROGRAM:Suite (PROGRAM:Suite.2of3
# when a suite has more tests than a batch holds). Run as a script
# (cmake -P) it writes that list.

set(MENTOVA_TEST_BATCH 8 CACHE STRING "Tests of one suite that a ctest entry runs in one process")
set(_mentova_batches_script ${CMAKE_CURRENT_LIST_FILE})

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: EXE, PROGRAM, OUT, WORKDIR, XML_DIR, BATCH.
  execute_process(COMMAND ${EXE} --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  set(script "")
  set(suite "")
  set(tests "")
  # Writes the entries of the suite read so far, `BATCH` tests each.
  macro(flush_suite)
    list(LENGTH tests count)
    set(batch ${BATCH})
    if(suite MATCHES "^Piece/")
      set(batch 1)
    endif()
    if(count GREATER 0)
      math(EXPR parts "(${count} + ${batch} - 1) / ${batch}")
      math(EXPR last "${parts} - 1")
      foreach(part RANGE ${last})
        math(EXPR first "${part} * ${batch}")
        list(SUBLIST tests ${first} ${batch} chunk)
        if(parts EQUAL 1)
          set(filter "${suite}.*")
          set(name "${PROGRAM}:${suite}")
          set(xml "${suite}")
        else()
          math(EXPR shown "${part} + 1")
          list(TRANSFORM chunk PREPEND "${suite}.")
          list(JOIN chunk ":" filter)
          set(name "${PROGRAM}:${suite}.${shown}of${parts}")
          set(xml "${suite}.${shown}of${parts}")
        endif()
        string(REPLACE "/" "_" xml "${xml}")
        string(APPEND script
          "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==]"
          " [==[--gtest_output=xml:${XML_DIR}/${PROGRAM}/${xml}.xml]==])\n"
          "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
          " LABELS [==[${PROGRAM}]==])\n")
      endforeach()
    endif()
    set(tests "")
  endmacro()

  foreach(line IN LISTS lines)
    # A trailing comment gives a parameter's value or a typed test's type.
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^  +(.+)$")
      set(test "${CMAKE_MATCH_1}")
      if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        list(APPEND tests "${test}")
      endif()
    elseif(line MATCHES "^(.+)\\.$")
      set(next "${CMAKE_MATCH_1}")
      flush_suite()
      set(suite "${next}")
    endif()
  endforeach()
  flush_suite()
  file(WRITE "${OUT}" "${script}")
  return()
endif()

function(mentova_add_test_batches target)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DPROGRAM=${target} -DOUT=${ctest_file}
      -DWORKDIR=${CMAKE_BINARY_DIR} -DXML_DIR=${CMAKE_BINARY_DIR}/test-results -DBATCH=${MENTOVA_TEST_BATCH}
      -P ${_mentova_batches_script}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
