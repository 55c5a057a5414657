# Player I: the player record and manager, cutscene state, camera, view
# geometry and zoom (player options are in the core, core_boot.cmake, and
# the network half of the cutscene state with the network library,
# player_net.cmake); weak stand-ins for what they call of later subsystems.
target_sources(qv_engine PRIVATE
  src/game/player/playermgr.cpp
  src/game/player/player_cutscene.cpp
  src/game/player/player_camera.cpp
  src/game/player/player_view.cpp
  # The stage's box of the spawn pool, which the setup's pickup fallback reads as well.
  src/game/player/player_spawnbox.cpp
  # STANDIN: network players, held weapon models, aim, teleport,
  # room origins and the menu and cutscene-tween flags.
  src/game/player/player_standins.cpp)

qv_test(qv_player_test
  SOURCES
    tests/src/game/player/playermgr_test.cpp
    tests/src/game/player/player_cutscene_test.cpp
    tests/src/game/player/options_test.cpp
    tests/src/game/player/player_camera_test.cpp
    tests/src/game/player/player_view_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_player_test)
  # The camera reference needs numpy: the system python3 has it.
  target_compile_definitions(qv_player_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_bench(qv_player_camera_bench SOURCES bench/player_camera_bench.cpp DEPS qv_engine qv_core)

# The views on real pixels: the renderer in an SDL2 window under Xvfb.
qv_test(qv_player_gl_test XVFB
  SOURCES
    tests/src/game/player/player_view_gl_test.cpp
    tests/port/rastrel/gfx_gl_fixture.cpp
  DEPS qv_gfx qv_engine qv_core
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_player_gl_test)
  target_compile_definitions(qv_player_gl_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  target_include_directories(qv_player_gl_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()
