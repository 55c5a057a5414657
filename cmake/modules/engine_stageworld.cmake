# Stage world: residency and portal visibility of the stage background's
# rooms, room lighting, waypoint route finding; with the stand-ins of the
# camera and the weak null forms of the scene renderer and scenario runtime
# for executables that link neither. The room and portal tables themselves
# (src/game/world/bg.cpp) build with the collision library that reads them.
target_sources(qv_engine PRIVATE
  src/game/world/bgvis.cpp
  src/game/world/bg_standins.cpp
  src/game/world/roomlight.cpp
  src/game/world/nav.cpp
  src/game/world/bghit.cpp
  src/game/world/bgrender.cpp)

qv_test(qv_stageworld_test
  SOURCES
    tests/src/game/world/bg_tables_test.cpp
    tests/src/game/world/bg_vis_test.cpp
    tests/src/game/world/roomlight_test.cpp
    tests/src/game/world/nav_test.cpp
    tests/src/game/world/bg_hit_test.cpp
    tests/src/game/world/bg_render_test.cpp
    tests/fixtures/stage_world.cpp
  DEPS qv_scenario qv_engine qv_core)
if(TARGET qv_stageworld_test)
  target_link_libraries(qv_stageworld_test PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(qv_stageworld_test PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The light artifacts' line-of-sight probe is recorded, not traced.
  target_link_options(qv_stageworld_test PRIVATE -Wl,--wrap=shotTestLos)
endif()

# The goggle sounds start and stop sounds: they build with the sound library.
if(TARGET qv_audio)
  target_sources(qv_audio PRIVATE src/game/world/roomlight_sound.cpp)
endif()

# The goggle sounds over the real sound player and synthesizer.
qv_test(qv_stageworld_audio_test
  SOURCES
    tests/src/game/world/roomlight_sound_test.cpp
    tests/fixtures/synth_harness.cpp
    tests/fixtures/synthbank_fixture.cpp
    tests/fixtures/snd_services_fake.cpp
  DEPS qv_audio qv_engine qv_core
  LIBS nlohmann_json::nlohmann_json qv_romfixture)

qv_fuzz(qv_bg_portals_fuzz SOURCES tests/fuzz/bg_portals_fuzz.cpp DEPS qv_engine qv_core)
qv_fuzz(qv_bg_hits_fuzz SOURCES tests/fuzz/bg_hits_fuzz.cpp DEPS qv_engine qv_core)
qv_fuzz(qv_nav_fuzz SOURCES tests/fuzz/nav_fuzz.cpp DEPS qv_engine qv_core)

qv_bench(qv_stageworld_bench SOURCES bench/stageworld_bench.cpp tests/fixtures/stage_world.cpp DEPS qv_engine qv_core)
if(TARGET qv_stageworld_bench)
  target_link_libraries(qv_stageworld_bench PRIVATE nlohmann_json::nlohmann_json)
endif()
if(TARGET qv_stageworld_test)
  target_compile_definitions(qv_stageworld_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The program on the fixture ROM with the fixture stage packaged in its data folder.
qv_test(qv_stageworld_program_test SOURCES tests/src/game/world/stage_world_program_test.cpp XVFB TIMEOUT 240)
if(TARGET qv_stageworld_program_test)
  add_dependencies(qv_stageworld_program_test QorvaneVell qv_romfixture_tool)
endif()

# The sound fakes answer the match's track choice.
if(TARGET qv_stageworld_audio_test)
  target_link_options(qv_stageworld_audio_test PRIVATE -Wl,--wrap=mpChooseTrack)
endif()
