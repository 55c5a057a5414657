# Stage loop: the state the stage's tick and render keep between frames
# (difficulty, match limits, stage clock, fade), the tick's rules (slow
# motion, handicaps) and the misc sound slots. The main loop drives it, so
# it is built with the frame loop; the engine's own tests keep their fakes
# of what it answers (the difficulty).
target_sources(qv_frame PRIVATE
  src/game/stage/lv.cpp
  src/game/stage/lv_tick.cpp
  src/game/stage/lv_sfx.cpp
  src/game/stage/lv_match.cpp
  src/game/stage/lv_catalog.cpp
  src/game/stage/lv_reset.cpp
  # STANDIN (weak): what the stage loop reads of the player not built yet.
  src/game/stage/lv_standins.cpp)

# The sound player is wrapped by a recorder, so the test sees which sounds
# the slots start and stop without a synthesizer; the cheat, the debug
# switch, the player's health, the match pause, cutscenes and the rooms on
# screen are wrapped by knobs; rumble and MP3 pausing are recorded.
qv_test(qv_stageloop_test
  SOURCES tests/src/game/stage/lv_test.cpp
  DEPS ${QV_FRAME_DEPS})
if(TARGET qv_stageloop_test)
  foreach(sym sndStart audioStop cheatIsActive debugGetSlowMotion playerGetHealthFrac playerGetShieldFrac
      mpIsPaused playerAnyCutsceneInProgress bgRoomIsOnPlayerScreen pakDisableRumbleForAllPlayers
      pakEnableRumbleForAllPlayers func00037e38 func00037e68 sndGetState
      hudmsgCreate langGet setCurrentPlayerNum mainEndStage snd00010718 mpGetPlayerRankings mpGetTeamRankings
      assetCatalogActivateStage assetCatalogFindModMapByStagenum catalogComputeStageDiff
      catalogReleaseTypedAsset catalogLoadTypedAsset assetCatalogResolve catalogStageIdByStagenum catalogResolveStage)
    target_link_options(qv_stageloop_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
