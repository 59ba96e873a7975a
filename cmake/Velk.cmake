# Project-wide compile settings.
#
# Sources are UTF-8; narrow literals become GBK bytes (GB18030 is a superset with the same bytes
# for every GBK character, and unlike plain GBK it covers what libstdc++'s <chrono> holds).
# Clang knows no execution character set but UTF-8; it builds only the fuzz targets, whose
# sources hold no Chinese literals.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(
    $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8>
    $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GB18030>)
endif()
add_compile_options(-Wall -Wextra)

option(VELK_FUZZ "Build the libFuzzer targets (Clang only); build the target fuzz_all" OFF)
if(VELK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELK_FUZZ needs Clang")
  endif()
  add_custom_target(fuzz_all)
endif()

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
  # Our own main: run by hand, the program makes the sandbox below for itself.
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} velk_test_main GTest::gtest GTest::gmock)
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  # Every test gets its own home, runtime folder and machine hive, so tests never touch the
  # user's real settings and can run in parallel.
  set(sandbox ${CMAKE_BINARY_DIR}/tests/sandbox/${T_NAME})
  file(MAKE_DIRECTORY ${sandbox}/home ${sandbox}/run ${sandbox}/machine ${sandbox}/tmp)
  file(CHMOD ${sandbox}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELK_TEST_SANDBOX=${sandbox};VELK_BIN_DIR=${VELK_OUTPUT_DIR};HOME=${sandbox}/home;XDG_RUNTIME_DIR=${sandbox}/run;XDG_CONFIG_HOME=${sandbox}/home/.config;VELK_HKLM_PATH=${sandbox}/machine/HKLM.reg;TEST_TMPDIR=${sandbox}/tmp/;${T_ENV}"
    LABELS "${T_LABELS}"
    TIMEOUT 600)
endfunction()

# velk_add_fuzzer(NAME name SOURCES ... LIBS ... [CORPUS dir])
# With VELK_FUZZ: a libFuzzer program, run for a short while as a CTest test labelled "fuzz".
# Without: the same entry point driven by a replay main over the corpus files, as a plain test, so
# every build checks the corpus (under the sanitizers in the sanitizer build).
function(velk_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(VELK_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    add_dependencies(fuzz_all ${F_NAME})
    set(work ${CMAKE_BINARY_DIR}/fuzz/${F_NAME})
    file(MAKE_DIRECTORY ${work}/corpus)
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} -max_total_time=30 -rss_limit_mb=2048 -timeout=10
             ${work}/corpus ${F_CORPUS} WORKING_DIRECTORY ${work})
    set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 300)
  elseif(VELK_BUILD_TESTS)
    add_executable(${F_NAME}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
    set_target_properties(${F_NAME}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS} velk_test_sandbox)
    # Run by hand without arguments, it replays its own corpus.
    target_compile_definitions(${F_NAME}_replay PRIVATE FUZZ_CORPUS="${F_CORPUS}")
    add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME}_replay ${F_CORPUS})
    set_tests_properties(${F_NAME}_replay PROPERTIES TIMEOUT 300)
  endif()
endfunction()
