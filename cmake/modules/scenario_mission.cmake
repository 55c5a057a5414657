# Scenario sources V: the mission of a solo stage's scenario (the mission
# search, the mission graph's validation and objectives path, the objectives
# table in its two formats with difficulty masks) and the objective graph
# runtime the objectives code reports into. Its own library: programs that
# link the objectives code without it keep the null forms (no mission graph
# is ever active there).
qv_library(qv_scenario_mission APP
  SOURCES
    port/src/scenario/scenario_source_mission.cpp
    port/src/scenario/scenario_source_mission_rows.cpp
    port/src/scenario/scenario_source_mission_runtime.cpp)
if(TARGET qv_scenario_mission)
  target_include_directories(qv_scenario_mission PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The mission search, the mission step over written missions (alone and after a level graph activation of a
# generated package), both table formats, masks and the runtime.
qv_test(qv_scenario_mission_test
  SOURCES
    tests/port/src/scenario/scenario_source_mission_test.cpp
    tests/port/src/scenario/scenario_source_mission_runtime_test.cpp
    tests/port/src/catalog/catalog_svc_fake.cpp
    tests/fixtures/zip_fixture.cpp
  DEPS qv_scenario_mission qv_scenario_level qv_scenario_setup qv_scenario qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_scenario_mission_test)
  target_include_directories(qv_scenario_mission_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/tests/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_scenario_mission_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The objectives table in both formats, the mask parser, the mission path binding and the insert walk over
# arbitrary command streams.
qv_fuzz(qv_scenario_mission_fuzz SOURCES tests/fuzz/scenario_mission_fuzz.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_scenario_mission qv_scenario_setup qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_mission_fuzz)
  target_include_directories(qv_scenario_mission_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The mission search over 100 missions beside loading their graphs and searching each with memmem.
qv_bench(qv_scenario_mission_bench SOURCES bench/scenario_mission_bench.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_scenario_mission qv_scenario_setup qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_mission_bench)
  target_include_directories(qv_scenario_mission_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/bench)
endif()

# The program launching the fixture stage as a solo mission from a generated package and mission archive.
qv_test(qv_scenario_mission_program_test
  SOURCES tests/port/src/scenario/scenario_source_mission_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_scenario_mission_program_test)
  add_dependencies(qv_scenario_mission_program_test QorvaneVell qv_romfixture_tool)
endif()
