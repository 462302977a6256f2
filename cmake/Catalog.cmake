# catalog_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
# A QtTest executable run headless by CTest with its own config and data folders.
function(catalog_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
      CATALOG_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      CATALOG_BIN_DIR="${CATALOG_BIN_DIR}"
      CATALOG_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env
      "QT_QPA_PLATFORM=offscreen"
      "CATALOG_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-home/${T_NAME}/config"
      "CATALOG_DATA_DIR=${CMAKE_BINARY_DIR}/test-home/${T_NAME}/data"
      "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/${T_NAME}/xdg-config"
      "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/${T_NAME}/xdg-data"
      "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/${T_NAME}/run")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(CATALOG_SANITIZE)
    # Instrumented code runs several times slower.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 6")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# catalog_private_folders(dir): every program built in dir keeps its settings, data and home in a
# private temporary folder, made before main() runs (fixtures/PrivateFolders.h).
function(catalog_private_folders dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/fixtures/PrivateFolders.cpp)
      target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR})
      target_link_libraries(${t} PRIVATE Qt6::Core)
    endif()
  endforeach()
endfunction()

# catalog_add_bench(NAME name SOURCES ... LIBS ...): a program in build/bench.
function(catalog_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CATALOG_BENCH_DIR})
endfunction()

# catalog_add_showcase(NAME name SOURCES ... LIBS ...): a program in build/showcase that draws
# windows over a made-up catalogue for looking at them by eye; built with the rest, never a test.
function(catalog_add_showcase)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${S_NAME} ${S_SOURCES})
  target_link_libraries(${S_NAME} PRIVATE ${S_LIBS})
  target_compile_definitions(${S_NAME} PRIVATE CATALOG_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${S_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/showcase)
endfunction()

# catalog_add_plugin(NAME pln_xxx SOURCES ... LIBS ...): a catalogue module in build/bin.
function(catalog_add_plugin)
  cmake_parse_arguments(P "" "NAME;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${CATALOG_BIN_DIR})
  endif()
  add_library(${P_NAME} MODULE ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  set_target_properties(${P_NAME} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR})
  target_link_options(${P_NAME} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic)
endfunction()

# catalog_add_library(name DEPS ...): a static library of every .cpp/.h in the calling folder
# (an interface library while the folder has no sources yet).
function(catalog_add_library name)
  # RECURSE: the library's sources are grouped in sub-folders by feature.
  cmake_parse_arguments(L "RECURSE" "" "DEPS" ${ARGN})
  if(L_RECURSE)
    set(glob GLOB_RECURSE)
  else()
    set(glob GLOB)
  endif()
  file(${glob} srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/(main|plugin_entry)\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
