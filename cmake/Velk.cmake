# Project-wide compile settings.
#
# Sources are UTF-8; narrow literals become GBK bytes (GB18030 is a superset with the same bytes
# for every GBK character, and unlike plain GBK it covers what libstdc++'s <chrono> holds).
add_compile_options(
  $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8>
  $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GB18030>
  -Wall -Wextra)

if(VELK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velk_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable registered with CTest as a whole.
function(velk_add_test)
  cmake_parse_arguments(T "" "NAME;WORKING_DIRECTORY" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT VELK_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  # Every test gets its own home, runtime folder and machine hive, so tests never touch the
  # user's real settings and can run in parallel.
  set(sandbox ${CMAKE_BINARY_DIR}/tests/sandbox/${T_NAME})
  file(MAKE_DIRECTORY ${sandbox}/home ${sandbox}/run ${sandbox}/machine)
  file(CHMOD ${sandbox}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELK_BIN_DIR=${VELK_OUTPUT_DIR};HOME=${sandbox}/home;XDG_RUNTIME_DIR=${sandbox}/run;XDG_CONFIG_HOME=${sandbox}/home/.config;VELK_HKLM_PATH=${sandbox}/machine/HKLM.reg;${T_ENV}"
    LABELS "${T_LABELS}"
    TIMEOUT 600)
endfunction()
