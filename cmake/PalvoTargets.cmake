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
