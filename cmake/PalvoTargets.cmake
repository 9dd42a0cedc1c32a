# palvo_add_library(<name> SOURCES ... [DEPS ...])
#   A static library of one layer or subsystem, with Palvo's warning flags.
function(palvo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS} PRIVATE palvo_warnings)
endfunction()

# palvo_add_test(<name> SOURCES ... DEPS ... [GUI])
#   One test executable run by CTest. Tests run on the manual run loop with
#   fresh shared instances per test (tests/support/TestMain.cpp). GUI tests get
#   a QGuiApplication on Qt's offscreen platform.
function(palvo_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE palvo_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE palvo_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock palvo_warnings)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_LOGGING_RULES=*.debug=false"
    TIMEOUT 300)
endfunction()

# palvo_add_benchmark(<name> SOURCES ... DEPS ...)
function(palvo_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE palvo_bench_main ${ARG_DEPS} benchmark::benchmark palvo_warnings)
endfunction()

# palvo_add_subfolders()
#   Adds every folder beside the calling CMakeLists.txt that has a CMakeLists.txt of its
#   own (the test and benchmark folders, one per layer or subsystem).
function(palvo_add_subfolders)
  file(GLOB folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
