# Scenario sources IV: the level graph of a stage's scenario package (the
# activation with its census, table bindings and generated navigation
# binding), the trigger volume rows and decisions, and the level tick.
# Its own library: stage programs whose packages carry no level graph yet keep
# the stand-in activation by not linking it.
qv_library(qv_scenario_level APP
  SOURCES
    port/src/scenario/scenario_source_level.cpp
    port/src/scenario/scenario_source_navbind.cpp
    # Null form of the mission step for programs without qv_scenario_mission.
    port/src/scenario/scenario_source_level_weak.cpp
  DEPS qv_scenario)
if(TARGET qv_scenario_level)
  target_include_directories(qv_scenario_level PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# Activation over generated packages, the volumes reader, the pad-room decision and the level tick.
qv_test(qv_scenario_level_test
  SOURCES
    tests/port/src/scenario/scenario_level_test.cpp
    tests/port/src/catalog/catalog_svc_fake.cpp
  DEPS qv_scenario_level qv_scenario qv_romimport qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_scenario_level_test)
  target_include_directories(qv_scenario_level_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_scenario_level_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The volumes reader, the census against one substring search per kind, and the activation over random level graphs
# and random navmesh caches.
qv_fuzz(qv_scenario_level_fuzz SOURCES tests/fuzz/scenario_level_fuzz.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_scenario_level qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_level_fuzz)
  target_include_directories(qv_scenario_level_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The census of a 2 MB level graph against its 50 ms limit; a large stage loaded from its package against
# nlohmann-json parsing its JSON members.
qv_bench(qv_scenario_level_bench SOURCES bench/scenario_level_bench.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_scenario_level qv_scenario_setup qv_scenario qv_core qv_engine)
if(TARGET qv_scenario_level_bench)
  target_include_directories(qv_scenario_level_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/bench
    ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_libraries(qv_scenario_level_bench PRIVATE nlohmann_json::nlohmann_json ZLIB::ZLIB)
endif()
