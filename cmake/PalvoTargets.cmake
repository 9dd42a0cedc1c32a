# Under CI (the environment's CI is true) every test must run: what a test needs and the
# machine lacks fails the configure, or the test, instead of leaving it out or skipping it.
if("$ENV{CI}" MATCHES "^([Tt][Rr][Uu][Ee]|1|[Yy][Ee][Ss]|[Oo][Nn])$")
  set(PALVO_UNDER_CI ON)
else()
  set(PALVO_UNDER_CI OFF)
endif()

# palvo_check_modules(<prefix> FOR <what needs them> MODULES <pkg-config module>...)
#   pkg_check_modules(<prefix> IMPORTED_TARGET ...) for a part of the build that is left
#   out without its libraries. What is missing is named in one line: a warning on a
#   developer's machine, an error under CI.
macro(palvo_check_modules prefix)
  cmake_parse_arguments(_palvo_check "" "FOR" "MODULES" ${ARGN})
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${_palvo_check_MODULES})
  if(NOT ${prefix}_FOUND)
    set(_palvo_check_missing "")
    foreach(_palvo_check_module IN LISTS _palvo_check_MODULES)
      string(MAKE_C_IDENTIFIER "PALVO_PROBE_${_palvo_check_module}" _palvo_check_probe)
      pkg_check_modules(${_palvo_check_probe} QUIET ${_palvo_check_module})
      if(NOT ${_palvo_check_probe}_FOUND)
        list(APPEND _palvo_check_missing ${_palvo_check_module})
      endif()
    endforeach()
    list(JOIN _palvo_check_missing ", " _palvo_check_missing)
    set(_palvo_check_line "palvo: ${_palvo_check_FOR} is left out: pkg-config finds no ${_palvo_check_missing} (scripts/setup installs it)")
    if(PALVO_UNDER_CI)
      message(FATAL_ERROR "${_palvo_check_line}; under CI nothing is left out")
    else()
      message(WARNING "${_palvo_check_line}")
    endif()
  endif()
endmacro()

# palvo_add_library(<name> SOURCES ... [DEPS ...])
#   A static library of one layer or subsystem, with Palvo's warning flags.
function(palvo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS} PRIVATE palvo_warnings)
endfunction()

# palvo_add_test(<name> SOURCES ... DEPS ... [GUI] [WITHOUT_PRIVILEGES])
#   One test executable run by CTest. Tests run on the manual run loop with
#   fresh shared instances per test (tests/support/TestMain.cpp). GUI tests get
#   a QGuiApplication on Qt's offscreen platform. With WITHOUT_PRIVILEGES, the
#   program's suites named "...WithoutPrivileges" run in a second entry,
#   <name>_without_privileges, as a user whom file permissions bind
#   (tests/support/run-unprivileged; tests/support/WithoutPrivileges.h).
function(palvo_add_test name)
  cmake_parse_arguments(ARG "GUI;WITHOUT_PRIVILEGES" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE palvo_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE palvo_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock palvo_warnings)
  set(environment "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_LOGGING_RULES=*.debug=false")
  if(ARG_WITHOUT_PRIVILEGES)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 --gtest_filter=-*WithoutPrivileges.*)
    add_test(NAME ${name}_without_privileges
      COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-unprivileged $<TARGET_FILE:${name}> --gtest_brief=1 --gtest_filter=*WithoutPrivileges.*)
    set_tests_properties(${name}_without_privileges PROPERTIES ENVIRONMENT "${environment}" SKIP_RETURN_CODE 77 TIMEOUT 300)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# palvo_add_bus_test(<name> SOURCES ... DEPS ...)
#   A test program that talks D-Bus to fake services on a session bus of its own: it runs
#   under dbus-run-session (without it, on whatever session bus there is).
function(palvo_add_bus_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  find_program(PALVO_DBUS_RUN_SESSION dbus-run-session)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE palvo_test_main ${ARG_DEPS} Qt6::DBus GTest::gtest GTest::gmock palvo_warnings)
  if(PALVO_DBUS_RUN_SESSION)
    add_test(NAME ${name} COMMAND ${PALVO_DBUS_RUN_SESSION} -- $<TARGET_FILE:${name}> --gtest_brief=1)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false"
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

# Build time. A cold build on a small machine (CI) is dominated by parsing the same Qt,
# standard library and test framework headers in every translation unit. Turn the
# precompiled headers off to check that every file includes what it uses.
option(PALVO_PCH "Precompile the headers Palvo's targets share (cmake/pch)" ON)
# Compiling a target's precompiled header costs about as much as a few of its files save
# by it, so small targets do without.
set(PALVO_PCH_MIN_SOURCES 8 CACHE STRING "Targets with fewer sources than this compile without a precompiled header")
# Unity builds compile a target's files in batches, each batch one translation unit that
# includes several of them: the headers they share are parsed once per batch instead of once
# per file. Turn them off (-DPALVO_UNITY=OFF) for quick rebuilds while editing one file, or
# to check that every file compiles on its own. File-local helpers (anonymous namespaces,
# static functions) must have names that are unique within their target.
option(PALVO_UNITY "Compile each target's files in batches (unity build)" ON)
set(PALVO_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")
# In a unity build a target's header is loaded once per batch, not once per file: it pays
# only for targets of several batches.
set(PALVO_PCH_MIN_BATCHES 5 CACHE STRING "In a unity build, targets with fewer batches than this compile without a precompiled header")

# palvo_collect_targets(<dir> <out>)
#   Every target defined in <dir> and the folders below it.
function(palvo_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    palvo_collect_targets(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# palvo_speed_up_targets()
#   Runs once, after every folder has defined its targets (the root CMakeLists.txt defers
#   it), so that libraries, QML modules, tests and benchmarks added anywhere get the same
#   treatment. Palvo's own targets are the ones with its warning flags. Each target
#   compiles its own precompiled header: targets differ in the Qt modules they link, and a
#   header precompiled with other definitions would be refused.
function(palvo_speed_up_targets)
  palvo_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links OR NOT "palvo_warnings" IN_LIST links)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    list(LENGTH sources source_count)
    # GLib's headers use `signals` as a name, which Qt's headers define as a keyword: files
    # that include GLib first compile on their own, without the precompiled Qt headers.
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(glib_sources "")
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
      if(EXISTS ${path})
        file(STRINGS ${path} glib_includes REGEX "^#include <(gio|glib|gdk|gtk)[-/]" LIMIT_COUNT 1)
        if(glib_includes)
          list(APPEND glib_sources ${path})
        endif()
      endif()
    endforeach()
    if(PALVO_UNITY AND source_count GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PALVO_UNITY_BATCH_SIZE})
      # GCC takes a file included by the batch for a header, and a class there whose member
      # has a type from that file's anonymous namespace for one that every includer would
      # define differently; in a batch the file is compiled once.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
      if(glib_sources)
        set_source_files_properties(${glib_sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
    set(pch_wanted OFF)
    if(PALVO_UNITY)
      math(EXPR batches "(${source_count} + ${PALVO_UNITY_BATCH_SIZE} - 1) / ${PALVO_UNITY_BATCH_SIZE}")
      if(batches GREATER_EQUAL PALVO_PCH_MIN_BATCHES)
        set(pch_wanted ON)
      endif()
    elseif(source_count GREATER_EQUAL PALVO_PCH_MIN_SOURCES)
      set(pch_wanted ON)
    endif()
    if(PALVO_PCH AND pch_wanted)
      set(headers ${PROJECT_SOURCE_DIR}/cmake/pch/PalvoPrecompiled.h)
      if("GTest::gtest" IN_LIST links)
        list(APPEND headers ${PROJECT_SOURCE_DIR}/cmake/pch/PalvoPrecompiledTests.h)
      endif()
      target_precompile_headers(${target} PRIVATE ${headers})
      if(glib_sources)
        set_source_files_properties(${glib_sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
      if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Without a time stamp inside, a precompiled header can come from the compiler cache.
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      endif()
    endif()
  endforeach()
endfunction()
