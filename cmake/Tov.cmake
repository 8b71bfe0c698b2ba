# Build helpers shared by every directory of the project.

set(TOV_STAGE ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "staged install tree (TOVDIR)")
set(TOV_GENERATED ${CMAKE_BINARY_DIR}/generated CACHE INTERNAL "generated sources")
file(MAKE_DIRECTORY ${TOV_STAGE} ${TOV_GENERATED})
set_property(GLOBAL PROPERTY TOV_STAGE_DEPENDS "")

# The floors of the run-time, bottom to top, and the floors each one uses:
# cmake/floors.txt, which scripts/check-layers.py reads too. A floor's code
# may include and link only the floors it uses: each floor sees the
# sources through an include view of its own (symbolic links to itself and
# the floors it uses, directly or through them), so an include of another
# floor does not compile, and its library links only those floors, so a
# call into another floor does not link.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/floors.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/floors.txt floor_lines REGEX "^[a-z]+:")
set(TOV_FLOORS "")
foreach(line ${floor_lines})
  string(REGEX MATCH "^([a-z]+):(.*)$" ignored "${line}")
  set(floor ${CMAKE_MATCH_1})
  separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_2}")
  foreach(u ${uses})
    if(NOT u IN_LIST TOV_FLOORS)
      message(FATAL_ERROR "cmake/floors.txt: ${floor} uses ${u}, which is not a floor above it")
    endif()
  endforeach()
  list(APPEND TOV_FLOORS ${floor})
  set(TOV_USES_${floor} ${uses})
endforeach()
set_property(GLOBAL PROPERTY TOV_KIT_TARGETS "")

# tov_floor_reach(name out): name and every floor it uses, directly or
# through another.
function(tov_floor_reach name out)
  set(reach ${name})
  foreach(u ${TOV_USES_${name}})
    tov_floor_reach(${u} more)
    list(APPEND reach ${more})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# tov_floor_view(name out): the include directory of floor name.
function(tov_floor_view name out)
  set(view ${CMAKE_BINARY_DIR}/floors/${name})
  file(MAKE_DIRECTORY ${view})
  tov_floor_reach(${name} reach)
  foreach(f ${TOV_FLOORS})
    if(f IN_LIST reach)
      if(NOT EXISTS ${view}/${f})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${f} ${view}/${f} SYMBOLIC)
      endif()
    elseif(IS_SYMLINK ${view}/${f})
      file(REMOVE ${view}/${f})
    endif()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# tov_link_whole(target library): target links every object of the static
# library (and what the library links).
function(tov_link_whole target library)
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.24)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  else()
    target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${library} -Wl,--no-whole-archive
      ${library})
  endif()
endfunction()

# tov_floor(name [EXCLUDE regex]): every *.cpp of the current directory (and
# its subdirectories) becomes the library tov_<name>, which links the floors
# it uses; its objects are also part of the link kit's library.
function(tov_floor name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  tov_floor_view(${name} view)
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
  foreach(u ${TOV_USES_${name}})
    target_link_libraries(tov_${name} ${scope} tov_${u})
  endforeach()
  target_link_libraries(tov_${name} ${scope} ${CMAKE_DL_LIBS})
  if(srcs)
    # The proof that the floor calls only the floors it uses: a program of
    # every object of the floor and the libraries of those floors links.
    set(main ${TOV_GENERATED}/floor_links_main.cpp)
    if(NOT EXISTS ${main})
      file(WRITE ${main} "int main() { return 0; }\n")
    endif()
    add_executable(tov_${name}_links ${main})
    tov_link_whole(tov_${name}_links tov_${name})
  endif()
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

# tov_test_floors(file out): the floors whose headers file includes,
# directly or through the test helpers it includes (under tests/ or beside
# it); a test that runs assembled programs (tests/lib/harness.h) needs the
# top.
function(tov_test_floors file out)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^#include \"[A-Za-z0-9_/.]+\"")
  set(floors "")
  foreach(line ${lines})
    string(REGEX MATCH "^#include \"([^\"]*)\"" ignored "${line}")
    set(path ${CMAKE_MATCH_1})
    string(REGEX MATCH "^[a-z]+/" top "${path}")
    string(REPLACE "/" "" top "${top}")
    if(path STREQUAL "tests/lib/harness.h")
      list(APPEND floors tools)
    elseif(top STREQUAL "tests" AND EXISTS ${CMAKE_SOURCE_DIR}/${path})
      tov_test_floors(${CMAKE_SOURCE_DIR}/${path} more)
      list(APPEND floors ${more})
    elseif(top STREQUAL "" AND EXISTS ${dir}/${path})
      tov_test_floors(${dir}/${path} more)
      list(APPEND floors ${more})
    elseif(top IN_LIST TOV_FLOORS)
      list(APPEND floors ${top})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES floors)
  set(${out} ${floors} PARENT_SCOPE)
endfunction()

# tov_unit_tests(name): every *.cpp of the current test directory becomes
# the GoogleTest program test_<name>; tests run with TOVDIR at the stage.
# When name is a floor, the program links that floor (and so the floors it
# uses) and nothing above, and sees only their headers and tests/: a call
# of the floor's code into a floor it does not use does not link. A test file that
# includes a header of a floor that name does not use (a test that runs
# assembled programs, or needs a higher floor's set-up) goes instead into
# test_<name>_integration, linked with the whole run-time.
function(tov_unit_tests name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(units "")
  set(wide "")
  set(reach "")
  if(name IN_LIST TOV_FLOORS)
    tov_floor_reach(${name} reach)
  endif()
  foreach(src ${srcs})
    tov_test_floors(${src} needs)
    set(fits ${reach})
    foreach(f ${needs})
      if(NOT f IN_LIST reach)
        set(fits "")
      endif()
    endforeach()
    if(fits)
      list(APPEND units ${src})
    else()
      list(APPEND wide ${src})
    endif()
  endforeach()
  if(units)
    add_executable(test_${name} ${units})
    tov_floor_view(${name} view)
    tov_tests_view(tests)
    # Every object of the floor, not only those the tests call: each one's
    # calls must be met by the floors it uses.
    tov_link_whole(test_${name} tov_${name})
    target_include_directories(test_${name} PRIVATE ${view} ${tests})
    tov_gtest(test_${name} ${name})
  elseif(NOT reach)
    # Not a floor (the link kit): the whole run-time.
    set(units ${wide})
    set(wide "")
    add_executable(test_${name} ${units})
    target_link_libraries(test_${name} PRIVATE tov_top)
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    tov_gtest(test_${name} ${name})
  endif()
  if(wide)
    add_executable(test_${name}_integration ${wide})
    target_link_libraries(test_${name}_integration PRIVATE tovtestharness tov_top)
    target_include_directories(test_${name}_integration PRIVATE ${CMAKE_SOURCE_DIR})
    tov_gtest(test_${name}_integration ${name})
  endif()
endfunction()

# tov_tests_view(out): an include directory that holds only tests/.
function(tov_tests_view out)
  set(view ${CMAKE_BINARY_DIR}/floors/_tests)
  if(NOT EXISTS ${view}/tests)
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests ${view}/tests SYMBOLIC)
  endif()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# tov_gtest(target label): GoogleTest's main, the test definitions, and each
# test of the program registered with ctest. gtest_discover_tests gives each
# test the skip expression of GTEST_SKIP's output, so that a skipped test
# (TOV_SKIP of tests/lib/needtools.h) shows as a skip, not as a pass.
function(tov_gtest target label)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    TOV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TOV_STAGE_DIR="${TOV_STAGE}"
    TOV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # A unit test runs in well under a second; the limit catches a slip into
  # quadratic time or a hang, not a slow machine.
  gtest_discover_tests(${target}
    PROPERTIES ENVIRONMENT "TOVDIR=${TOV_STAGE}" LABELS ${label} TIMEOUT 20
    DISCOVERY_TIMEOUT 60)
endfunction()

# tov_script_test(name command...): a test run by a script (Python oracles,
# end-to-end runs of the staged programs). A script that skipped a part
# ends with 77 (tests/lib/needtools.py), which ctest shows as a skip.
function(tov_script_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  # Scripts run many programs or oracle cases; a minute is several times
  # the slowest one under the sanitizers.
  set_tests_properties(${name} PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77
    ENVIRONMENT "TOVDIR=${TOV_STAGE};TOV_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOV_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
