# Build helpers shared by every directory of the project.

set(TOV_STAGE ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "staged install tree (TOVDIR)")
set(TOV_GENERATED ${CMAKE_BINARY_DIR}/generated CACHE INTERNAL "generated sources")
file(MAKE_DIRECTORY ${TOV_STAGE} ${TOV_GENERATED})
set_property(GLOBAL PROPERTY TOV_STAGE_DEPENDS "")

# The floors of the run-time, bottom to top. A floor's code may include and
# link only the floors below it: each floor sees the sources through an
# include view of its own (symbolic links to itself and the floors below),
# so an include of a higher floor does not compile. scripts/check-layers.py
# checks the same order over the include lines.
set(TOV_FLOORS foundation values runtime operators pcode sql terminal frontend forms screen
    dialogs report tools)
set_property(GLOBAL PROPERTY TOV_KIT_TARGETS "")

# tov_floor_view(name out): the include directory of floor name.
function(tov_floor_view name out)
  set(view ${CMAKE_BINARY_DIR}/floors/${name})
  file(MAKE_DIRECTORY ${view})
  foreach(f ${TOV_FLOORS})
    if(NOT EXISTS ${view}/${f})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${f} ${view}/${f} SYMBOLIC)
    endif()
    if(f STREQUAL name)
      break()
    endif()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# tov_floor_below(name out): the floor just below name (empty for the first).
function(tov_floor_below name out)
  set(prev "")
  foreach(f ${TOV_FLOORS})
    if(f STREQUAL name)
      break()
    endif()
    set(prev ${f})
  endforeach()
  set(${out} ${prev} PARENT_SCOPE)
endfunction()

# tov_floor(name [EXCLUDE regex]): every *.cpp of the current directory (and
# its subdirectories) becomes the library tov_<name>, which links the floor
# below; its objects are also part of the link kit's library.
function(tov_floor name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  tov_floor_view(${name} view)
  tov_floor_below(${name} below)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(srcs)
    add_library(tov_${name}_obj OBJECT ${srcs})
    target_include_directories(tov_${name}_obj PRIVATE ${view} ${TOV_GENERATED})
    add_library(tov_${name} STATIC $<TARGET_OBJECTS:tov_${name}_obj>)
    set(scope PUBLIC)
    set_property(GLOBAL APPEND PROPERTY TOV_KIT_TARGETS tov_${name}_obj)
  else()
    add_library(tov_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(tov_${name} ${scope} ${view} ${TOV_GENERATED})
  if(below)
    target_link_libraries(tov_${name} ${scope} tov_${below})
  endif()
  target_link_libraries(tov_${name} ${scope} ${CMAKE_DL_LIBS})
endfunction()

# The static library of all runtime objects: what the link kit ships and a
# site's custom runner links.
function(tov_make_kit)
  get_property(targets GLOBAL PROPERTY TOV_KIT_TARGETS)
  set(objs "")
  foreach(t ${targets})
    list(APPEND objs $<TARGET_OBJECTS:${t}>)
  endforeach()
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
  target_link_libraries(test_${name} PRIVATE tov_top GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(test_${name} PRIVATE
    TOV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TOV_STAGE_DIR="${TOV_STAGE}"
    TOV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # A unit test runs in well under a second; the limit catches a slip into
  # quadratic time or a hang, not a slow machine.
  gtest_discover_tests(test_${name}
    PROPERTIES ENVIRONMENT "TOVDIR=${TOV_STAGE}" LABELS ${name} TIMEOUT 20
    DISCOVERY_TIMEOUT 60)
endfunction()

# tov_script_test(name command...): a test run by a script (Python oracles,
# end-to-end runs of the staged programs).
function(tov_script_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  # Scripts run many programs or oracle cases; a minute is several times
  # the slowest one under the sanitizers.
  set_tests_properties(${name} PROPERTIES TIMEOUT 60
    ENVIRONMENT "TOVDIR=${TOV_STAGE};TOV_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOV_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
