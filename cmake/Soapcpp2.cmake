# velk_soapcpp2(DIR dir SERVICE Name HEADER file.gsoap.h ENV_SOURCES var SERVICE_SOURCES var)
# Generates, at build time, the shared SOAP envelope (common/env.h: Header and Fault, the same in
# every gateway of the process) and one service's classes and stubs in the C++ namespace Name, so
# that two gateways in one process never clash. The generated sources are returned in the two
# variables.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GSOAPXX REQUIRED IMPORTED_TARGET gsoap++)
find_program(SOAPCPP2 soapcpp2 REQUIRED)

function(velk_soapcpp2)
  cmake_parse_arguments(G "" "DIR;SERVICE;HEADER;ENV_SOURCES;SERVICE_SOURCES" "" ${ARGN})
  set(env_sources ${G_DIR}/envC.cpp)
  set(service_sources ${G_DIR}/${G_SERVICE}C.cpp ${G_DIR}/${G_SERVICE}Client.cpp)
  add_custom_command(
    OUTPUT ${env_sources} ${G_DIR}/envH.h ${G_DIR}/envStub.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${G_DIR}
    COMMAND ${SOAPCPP2} -penv -C -L -x -w -d ${G_DIR} ${PROJECT_SOURCE_DIR}/common/env.h
    DEPENDS ${PROJECT_SOURCE_DIR}/common/env.h
    COMMENT "soapcpp2: shared SOAP envelope (${G_SERVICE})"
    VERBATIM)
  add_custom_command(
    OUTPUT ${service_sources} ${G_DIR}/${G_SERVICE}H.h ${G_DIR}/${G_SERVICE}Stub.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${G_DIR}
    COMMAND ${SOAPCPP2} -n -q${G_SERVICE} -C -L -x -w -I/usr/share/gsoap/import -d ${G_DIR} ${G_HEADER}
    DEPENDS ${G_HEADER}
    COMMENT "soapcpp2: ${G_SERVICE} wire classes"
    VERBATIM)
  set_source_files_properties(${env_sources} ${service_sources}
    PROPERTIES GENERATED TRUE COMPILE_OPTIONS "-w")
  set(${G_ENV_SOURCES} ${env_sources} PARENT_SCOPE)
  set(${G_SERVICE_SOURCES} ${service_sources} PARENT_SCOPE)
endfunction()
