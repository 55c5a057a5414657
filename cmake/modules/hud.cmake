# Player IX: the HUD frame over the world with the death sequence, the
# shield flare and the 3D health bar with its bands, the weapon HUD's gauges
# and combat boost, the crosshair and sights with target tracking, the radar, and the HUD message queue with subtitles and
# the bottom read-outs; weak stand-ins for the sights and overlays of
# subsystems not built yet.
qv_library(qv_hud APP
  SOURCES
    src/game/weapons/hud.cpp
    src/game/weapons/hudmsg.cpp
    src/game/weapons/healthbar.cpp
    src/game/weapons/bgun_hud.cpp
    src/game/weapons/radar.cpp
    src/game/weapons/sight.cpp
    # STANDIN: gun pass and gun, gas,
    # nerve gas, vision devices, drone view, countdown timer; the shield colour's link fallback.
    src/game/weapons/hud_standins.cpp)

# The frame and the message queue on players of the player manager with the
# block font; sound channels, the countdown timer, the objectives check,
# sounds, buttons and the slow-motion mode are the fixture's (hud_fixture.cpp, hud_test.cpp); the sights'
# texts and lock-on sounds are recorded and the gun's tracking mode set (sight_test.cpp).
set(QV_HUD_TEST_WRAPS psIsChannelFree psGetSubtitleOpacity psGetDuration60 countdownTimerRender
  objectivesCheckAll sndStart actionHeld lvGetSlowMotionType nbombRenderOverlay gasRender textRender snd00010718
  gsetGetAimSettings)
qv_test(qv_hud_test
  SOURCES
    tests/src/game/weapons/hud_test.cpp
    tests/src/game/weapons/hudmsg_test.cpp
    tests/src/game/weapons/healthbar_test.cpp
    tests/src/game/weapons/bgun_hud_test.cpp
    tests/src/game/weapons/radar_test.cpp
    tests/src/game/weapons/sight_test.cpp
    tests/fixtures/hud_fixture.cpp
    tests/fixtures/player_tick_fakes.cpp
  DEPS qv_hud qv_playertick qv_gunmem qv_stagedata qv_modasset qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_hud_test)
  foreach(sym ${QV_HUD_TEST_WRAPS})
    target_link_options(qv_hud_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
  # The health bar's strips are checked against a numpy reference.
  target_compile_definitions(qv_hud_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

qv_fuzz(qv_hudmsg_fuzz SOURCES tests/fuzz/hudmsg_fuzz.cpp tests/fixtures/player_tick_fakes.cpp
  DEPS qv_hud qv_playertick qv_gunmem qv_stagedata qv_modasset qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_hudmsg_fuzz)
  target_include_directories(qv_hudmsg_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  foreach(sym psIsChannelFree psGetSubtitleOpacity psGetDuration60 sndStart sysLogPrintf lvGetSlowMotionType
      nbombRenderOverlay gasRender)
    target_link_options(qv_hudmsg_fuzz PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

qv_bench(qv_hud_bench SOURCES bench/hud_bench.cpp tests/fixtures/player_tick_fakes.cpp
  DEPS qv_hud qv_playertick qv_gunmem qv_stagedata qv_modasset qv_bmove qv_chr qv_engine qv_audio qv_core)
if(TARGET qv_hud_bench)
  foreach(sym psIsChannelFree psGetSubtitleOpacity psGetDuration60 sndStart lvGetSlowMotionType nbombRenderOverlay
      gasRender gsetGetAimSettings)
    target_link_options(qv_hud_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program under Xvfb: the aimer, the magazine and reserve counts and the gauge's emptied units on
# screen captures before and after three shots.
qv_test(qv_hud_program_test XVFB
  SOURCES tests/src/game/weapons/hud_program_test.cpp
  TIMEOUT 600)
if(TARGET qv_hud_program_test)
  add_dependencies(qv_hud_program_test QorvaneVell qv_romfixture_tool)
endif()
