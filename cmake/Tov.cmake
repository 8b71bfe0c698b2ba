# Build helpers shared by every directory of the project.

set(TOV_STAGE ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "staged install tree (TOVDIR)")
set(TOV_GENERATED ${CMAKE_BINARY_DIR}/generated CACHE INTERNAL "generated sources")
file(MAKE_DIRECTORY ${TOV_STAGE} ${TOV_GENERATED})
set_property(GLOBAL PROPERTY TOV_KIT_TARGETS "")
set_property(GLOBAL PROPERTY TOV_STAGE_DEPENDS "")

# tov_subsystem(name [EXTRA_SOURCES ...]): every *.cpp of the current
# directory except the process entries becomes the object library
# tov_<name>: main.cpp (the runner's) and wen0.cpp (that of programs
# translated to C) are linked instead of each other and stay out of it.
function(tov_subsystem name)
  cmake_parse_arguments(ARG "" "" "EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/(main|wen0)\\.cpp$")
  if(NOT srcs AND NOT ARG_EXTRA_SOURCES)
    return()
  endif()
  add_library(tov_${name} OBJECT ${srcs} ${ARG_EXTRA_SOURCES})
  set_property(GLOBAL APPEND PROPERTY TOV_KIT_TARGETS tov_${name})
endfunction()

# The static library of all runtime objects: what the runner, the tools,
# the tests and a site's custom runner link.
function(tov_make_kit)
  get_property(targets GLOBAL PROPERTY TOV_KIT_TARGETS)
  set(objs "")
  foreach(t ${targets})
    list(APPEND objs $<TARGET_OBJECTS:${t}>)
  endforeach()
  if(NOT objs)
    file(WRITE ${TOV_GENERATED}/kit_empty.cpp "// no runtime objects yet\n")
    set(objs ${TOV_GENERATED}/kit_empty.cpp)
  endif()
  add_library(tovrt STATIC ${objs})
  target_link_libraries(tovrt PUBLIC ${CMAKE_DL_LIBS})
endfunction()

# tov_stage_program(target): the program is copied into stage/bin.
function(tov_stage_program target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOV_STAGE}/bin
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${TOV_STAGE}/bin/)
  set_property(GLOBAL APPEND PROPERTY TOV_STAGE_DEPENDS ${target})
endfunction()

# tov_stage_file(source dest): a file of the repository copied to stage/<dest>.
function(tov_stage_file source dest)
  get_filename_component(dir ${TOV_STAGE}/${dest} DIRECTORY)
  add_custom_command(OUTPUT ${TOV_STAGE}/${dest}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${TOV_STAGE}/${dest}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "stage_${dest}" tname)
  add_custom_target(${tname} ALL DEPENDS ${TOV_STAGE}/${dest})
  set_property(GLOBAL APPEND PROPERTY TOV_STAGE_DEPENDS ${tname})
endfunction()

# tov_stage_target(target): a custom target that writes into the stage.
function(tov_stage_target target)
  set_property(GLOBAL APPEND PROPERTY TOV_STAGE_DEPENDS ${target})
endfunction()

# The target "stage" stands for a complete staged tree; tests depend on it.
function(tov_finish_stage)
  get_property(deps GLOBAL PROPERTY TOV_STAGE_DEPENDS)
  add_custom_target(stage ALL)
  if(deps)
    add_dependencies(stage ${deps})
  endif()
endfunction()

# tov_unit_tests(name): every *.cpp of the current test directory becomes
# the GoogleTest program test_<name>; tests run with TOVDIR at the stage.
function(tov_unit_tests name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE tovrt GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    TOV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TOV_STAGE_DIR="${TOV_STAGE}"
    TOV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(test_${name}
    PROPERTIES ENVIRONMENT "TOVDIR=${TOV_STAGE}" LABELS ${name}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tov_script_test(name command...): a test run by a script (Python oracles,
# end-to-end runs of the staged programs).
function(tov_script_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "TOVDIR=${TOV_STAGE};TOV_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOV_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
