# Behaviour graphs of weapons, projectiles, entities and effects: graph
# archives, the graph compiler, weapon sources and tunables, and the
# parameter readers.
qv_library(qv_weapongraph APP
  SOURCES
    port/src/scenario/weapon_graph_archive.cpp
    port/src/scenario/weapon_graph_compile.cpp
    port/src/scenario/weapon_graph_sources.cpp
    port/src/scenario/weapon_graph_params.cpp)

qv_test(qv_weapongraph_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/port/src/scenario/weapon_graph_compile_test.cpp
    tests/port/src/scenario/weapon_graph_archive_test.cpp
    tests/port/src/scenario/weapon_graph_sources_test.cpp
    tests/port/src/scenario/weapon_graph_params_test.cpp
  DEPS qv_weapongraph qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_weapongraph_test)
  target_include_directories(qv_weapongraph_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

if(QV_TESTS OR QV_BENCH)
  # Prints an archive's descriptor, digests and inventory for comparisons
  # with other tools (the tests run it as a process).
  add_executable(qv_weapongraph_dump tests/tools/weapongraph_dump.cpp)
  target_compile_options(qv_weapongraph_dump PRIVATE ${QV_WARNINGS})
  qv_link_whole(qv_weapongraph_dump qv_weapongraph qv_assets qv_core)
  set_target_properties(qv_weapongraph_dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(TARGET qv_weapongraph_test)
    add_dependencies(qv_weapongraph_test qv_weapongraph_dump)
  endif()
endif()

qv_fuzz(qv_weapongraph_json_fuzz SOURCES tests/fuzz/weapongraph_json_fuzz.cpp DEPS qv_weapongraph qv_core)
qv_fuzz(qv_weapongraph_archive_fuzz
  SOURCES tests/fuzz/weapongraph_archive_fuzz.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_weapongraph qv_core)
if(TARGET qv_weapongraph_archive_fuzz)
  target_include_directories(qv_weapongraph_archive_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures
    ${CMAKE_SOURCE_DIR}/port/src)
  target_link_libraries(qv_weapongraph_archive_fuzz PRIVATE ZLIB::ZLIB)
endif()
if(TARGET qv_weapongraph_json_fuzz)
  target_include_directories(qv_weapongraph_json_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_bench(qv_weapongraph_bench
  SOURCES bench/weapon_graph_bench.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_weapongraph qv_core)
if(TARGET qv_weapongraph_bench)
  target_link_libraries(qv_weapongraph_bench PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)
endif()
