# Stage setup II: pads-file preparation, cover, waypoints sorted by room,
# objectives, tags, briefings and criteria.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/src/game/stage/setup_pads.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/setup_waypoints.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/objectives.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/objectives_state.cpp
  ${CMAKE_SOURCE_DIR}/src/game/stage/tags.cpp
  # STANDIN: what the objectives call of the graphs, HUD, inventory, objects, network and training.
  ${CMAKE_SOURCE_DIR}/src/game/stage/objectives_standins.cpp)

# Pads-file preparation and waypoint order on the fixture stage world.
qv_test(qv_setup_pads_test
  SOURCES tests/src/game/stage/setup_pads_test.cpp tests/fixtures/stage_world.cpp
  DEPS qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)

# Objectives and tags over built setup streams, with recording fakes of the graph, HUD, inventory and health.
qv_test(qv_objectives_test
  SOURCES tests/src/game/stage/objectives_test.cpp tests/src/game/stage/objectives_fakes.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_objectives_test)
  target_include_directories(qv_objectives_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/src/game)
  # Which props each player carries answers from the fakes.
  target_link_options(qv_objectives_test PRIVATE -Wl,--wrap=invHasProp)
endif()

# Pads-file preparation and the waypoint order over arbitrary pads files.
qv_fuzz(qv_setup_pads_fuzz SOURCES tests/fuzz/setup_pads_fuzz.cpp DEPS qv_engine qv_core)
if(TARGET qv_setup_pads_fuzz)
  target_include_directories(qv_setup_pads_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# Waypoints sorted by room at 8,192 waypoints against 2% of a 60 Hz frame and the insertion scan.
qv_bench(qv_setup_waypoints_bench SOURCES bench/setup_waypoints_bench.cpp DEPS qv_engine qv_core)
if(TARGET qv_setup_waypoints_bench)
  target_include_directories(qv_setup_waypoints_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

# The fixture stage's setup and pads loaded and created with the setup's recording fakes.
qv_test(qv_setup_fixture_stage_test
  SOURCES
    tests/src/game/stage/setup_fixture_stage_test.cpp
    tests/src/game/stage/setup_fakes.cpp
    tests/src/game/stage/setup_fakes_pads.cpp
    tests/fixtures/stage_world.cpp
  DEPS qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json)
if(TARGET qv_setup_fixture_stage_test)
  target_compile_definitions(qv_setup_fixture_stage_test PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(qv_setup_fixture_stage_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/src/game)
  # The prop list and inventory calls the setup makes answer from the recording fakes.
  target_link_options(qv_setup_fixture_stage_test PRIVATE -Wl,--wrap=scenarioInitProps -Wl,--wrap=scenarioNumProps -Wl,--wrap=mpHasSimulants
      -Wl,--wrap=mpIsSimSlotEnabled
      -Wl,--wrap=propActivate -Wl,--wrap=propActivateThisFrame
      -Wl,--wrap=propEnable -Wl,--wrap=propReparent -Wl,--wrap=propGetBbox
      -Wl,--wrap=invInit -Wl,--wrap=invInsertTextOverride)
endif()
