# Player movement II: the input stage of the movement frame (a local
# player's controller, keyboard and mouse into movement requests, view
# turning, zoom and aim) and the remote input of a client's player on the
# host. It calls the characters (noise) and reads the network's client
# records, so it is a library of its own above both; the test-fire queue the
# frame scheduler calls stays in the engine.
target_sources(qv_engine PRIVATE src/game/player/bmove_testfire.cpp)

qv_library(qv_player_input APP
  SOURCES
    src/game/player/bmove_input.cpp
    src/game/player/bmove_remote.cpp
    # STANDIN (weak): guns, inventory, active menu, props, pause dialog and
    # player statistics message built later.
    src/game/player/bmove_input_standins.cpp)
target_include_directories(qv_player_input PRIVATE ${CMAKE_SOURCE_DIR}/src/game)

set(QV_PLAYER_INPUT_DEPS qv_player_input qv_bmove qv_chr ${QV_NET_DEPS})

qv_test(qv_player_input_test
  SOURCES
    tests/src/game/player/bmove_input_test.cpp
    tests/src/game/player/bmove_remote_test.cpp
    tests/fixtures/bmove_input_fixture.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS ${QV_PLAYER_INPUT_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_player_input_test)
  target_include_directories(qv_player_input_test PRIVATE ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/src)
endif()

qv_fuzz(qv_bmove_input_remote_fuzz
  SOURCES tests/fuzz/bmove_input_remote_fuzz.cpp tests/fixtures/bmove_input_fixture.cpp tests/fixtures/tilebuilder.cpp
  DEPS ${QV_PLAYER_INPUT_DEPS})
if(TARGET qv_bmove_input_remote_fuzz)
  target_include_directories(qv_bmove_input_remote_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures
    ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/port/src/input)
endif()
if(TARGET qv_player_input_test)
  # The stage's neighbours answer through the fixture's recorder.
  foreach(sym bmoveApplyMoveData bmoveHandleActivate bmoveUpdateSpeedTheta bwalkCanUncrouch amOpen amClose
      bgunCycleBack bgunCycleForward bgunConsiderToggleGunFunction playerPause mpPushPauseDialog bgunTickGameplay
      weaponHasAimFlag weaponHasFlag bgunGetWeaponNum lvIsPaused playerActivateRemoteMineDetonator cam0f0b49b8
      currentPlayerGetGunZoomFov invHasSingleWeaponIncAllGuns bgunEquipWeapon chrsCheckForNoise bgunIsFiring
      bgunGetNoiseRadius netmsgSvcPlayerStatsWrite invGetCount invGetWeaponNumByIndex invSetCurrentIndex
      invHasDoubleWeaponIncAllGuns currentPlayerGetDeviceState currentPlayerSetDeviceActive bgunEquipWeapon2)
    target_link_options(qv_player_input_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture stage: a script walks, the mouse turns, the script strafes and walks into a wall.
qv_test(qv_bmove_program_test
  SOURCES tests/src/game/player/bmove_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_bmove_program_test)
  add_dependencies(qv_bmove_program_test QorvaneVell qv_romfixture_tool)
endif()
