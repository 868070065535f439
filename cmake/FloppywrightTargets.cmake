# Sources are picked up by folder so that adding a file needs no list edit.
function(floppywright_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library per layer, built from the calling folder. Its headers are reachable as
# "<layer>/name.h" only by targets that link it, so an include of a layer above fails the build:
# each layer publishes a private include root holding a link to its own folder alone.
function(floppywright_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  floppywright_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# A GoogleTest executable from the *.cpp files of the calling folder.
function(floppywright_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  floppywright_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} floppywright-testsupport GTest::gtest
                                        GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    FLOPPYWRIGHT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # GoogleTest's macros make large functions that take a third of the build to optimise and
  # describe in full; the code under test keeps its own flags, and line tables still name
  # the failing line.
  target_compile_options(${name} PRIVATE -g1 $<$<CONFIG:RelWithDebInfo>:-O1>)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
