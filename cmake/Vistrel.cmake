# vistrel_precompile(TARGET): with VISTREL_PCH on, the Qt headers are
# parsed once a target instead of once a source file (the sanitizer builds).
function(vistrel_precompile target)
  if(VISTREL_PCH)
    target_precompile_headers(${target} PRIVATE <QtCore> <QtGui> <QtWidgets>)
  endif()
endfunction()

# vistrel_add_tests(NAME SOURCES ... LIBS ... [PROPERTIES name value ...])
# One GoogleTest executable; each case becomes a CTest test that runs
# offscreen with its own temporary settings folders.
function(vistrel_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gmock)
  vistrel_precompile(${name})
  target_compile_definitions(${name} PRIVATE VISTREL_BIN_DIR="${VISTREL_BIN_DIR}"
                                             VISTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${T_PROPERTIES})
endfunction()

# vistrel_executables(OUT DIR): the executables defined in DIR and below.
function(vistrel_executables out dir)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vistrel_executables(below ${sub})
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vistrel_compile_alone(TARGET FILES ...): sources of TARGET, named from the top
# of the tree, that a unity build compiles on their own, as they define a
# helper of the same name as another of its sources.
function(vistrel_compile_alone target)
  if(TARGET ${target})
    list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
