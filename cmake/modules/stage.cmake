# Stage lifecycle: the stage's reset, stop, tick, per-player tick and
# render over every per-stage subsystem; the program plays every stage
# through it.
qv_library(qv_stage APP
  SOURCES
    src/game/stage/lv_stage.cpp
    src/game/stage/lv_stagetick.cpp
    src/game/stage/lv_render.cpp
    src/game/stage/lv_threats.cpp
    # STANDIN (weak): the per-stage subsystems not built yet, each recording its call.
    src/game/stage/lv_stage_standins.cpp)

# Everything the game program links, plus the stage loop.
set(QV_STAGE_GAME_DEPS qv_stage qv_title qv_frame qv_gui qv_net qv_scenario qv_stagedata qv_assets qv_modasset qv_mods
  qv_romimport qv_romexport qv_weapongraph qv_weapongraph_runtime qv_gfx qv_audio qv_engine qv_core)

# The services a stage load drives that need a built stage (files, rooms,
# props) are wrapped by recorders; the subsystems not built yet record
# themselves.
qv_test(qv_stageload_test
  SOURCES tests/src/game/stage/lv_stage_test.cpp tests/src/game/stage/lv_threats_test.cpp
  DEPS ${QV_STAGE_GAME_DEPS})
if(TARGET qv_stageload_test)
  foreach(sym stageSanitizeLoadStagenum joyLockCyclicPolling joyUnlockCyclicPolling assetCatalogActivateStage
      catalogComputeStageDiff catalogLoadTypedAsset catalogReleaseTypedAsset assetCatalogResolve
      playerResetAllCutsceneStates musicReset modMusicStop modelmgrSetLvResetting surfaceReset texReset textReset
      catalogAssertHealthy assetFallbackReportAndReset tilesReset bgReset bgBuildTables
      meshWorldAddRenderedRoom meshWorldAddRoomGeo meshWorldFinalize scenarioSourceFindEntryForStage
      catalogResolveStage catalogGetLoadedColmesh
      musicSetStageAndStartMusic musicSetStage mpApplyLimits mpSetDefaultNamesIfEmpty animsReset objectivesReset
      modelmgrReset setupLoadFiles scenarioResetForStageLoad propsReset chrmgrReset setupCreateProps tagsReset
      utilsReset lightsReset sndResetCurMp3 vheadReset schedResetArtifacts langClearBank chrmgrStop
      objectivesStop musicStop bgStop func00033dd8 catalogStageIdByStagenum menuPlaySound menuTick musicTick langTick sndTick lightingTick
      modelmgrPrintCounts scenarioTick statIncrement mainGetStageNum viSetUseZBuf netHeartbeatLog
      scenarioSourceMissionGraphRecordPhase mpIsPaused
      bgTick lightsTick bgCalculateGlaresForVisibleRooms artifactsTick bgRender playerUpdateShootRot menuRender
      lvGetSlowMotionType sndStart bviewSetMotionBlur bviewDrawStatic bviewDrawZoomBlur bviewDrawSlayerRocketInterlace
      bviewDrawFilmInterlace bviewDrawHorizonScanner
      currentPlayerInteract bgunReloadIfPossible invReset amReset shardsRender sparksRender weatherRender nbombsRender
      scenarioRenderHud frRenderHud skyRenderOverexposure amRender mpRenderModalText propsRenderBeams
      playerRenderHud chr0f028498)
    target_link_options(qv_stageload_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
  # The services not built yet, whichever form (stand-in or real) is linked.
  foreach(sym cheatsReset hudmsgsReset netServerStageStart netClientSyncRng vtxstoreReset psReset varsReset
      explosionsReset smokeReset sparksReset weatherReset starsReset func0f0099a4 boltbeamsReset
      lasersightsReset shardsReset frReset dtReset htReset menuReset creditsReset casingsReset amReset invReset
      bgunReset
      playerLoadDefaults playerReset playerSpawn mpOrchestrateMatchStartSpawns bheadReset acousticReset portalsReset
      mpCalculateTeamIsOnlyAi paksReset bootmenuReset netSyncIdsAllocate explosionsStop smokeStop shardsStop
      propsStop objsStop weatherStop bgunStop psStop hudmsgsStop menuStop paksTick bgunTickBoost hudmsgsTick
      pakExecuteDebugOperations vtxstoreTick roomsTick skyTick casingsTick bgunLoadAll shardsTick sparksTick wallhitsTick
      splatsTick weatherTick nbombsTick boltbeamsTick amTick propsTick propsTickPadEffects frTick dtTick
      htTick propsTickPlayer propsSort autoaimTick handsTickAttack propsTestForPickup playerStartNewLife skyReset
      manifestSPRescanSetup bodiesReset paksStop spawnPoolIsReady scenarioSourceLevelGraphRecordTick
      chrUnsetStageFlag modelGetScreenCoords frIsTargetOneHitExplodable chrIsDead scenarioTickChr)
    target_link_options(qv_stageload_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The program on the fixture ROM in a real window, on the fixture stage's
# package and on the default stage beside it.
qv_test(qv_stageloop_program_test
  SOURCES tests/src/game/stage/lv_program_test.cpp
  XVFB TIMEOUT 600)
if(TARGET qv_stageloop_program_test)
  add_dependencies(qv_stageloop_program_test QorvaneVell qv_romfixture_tool)
endif()

# The program on the fixture stage with the world effects (explosions, footsteps, gun effects) of the engine.
qv_test(qv_worldfx_program_test SOURCES tests/src/game/world/worldfx_program_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_worldfx_program_test)
  add_dependencies(qv_worldfx_program_test QorvaneVell qv_romfixture_tool)
endif()

# The stage reset of a large synthetic stage in the built program (runs the program, the fixture ROM tool and the
# stage package builder from the same build folder; the stage's generator lives in the source tree).
qv_bench(qv_lv_bench SOURCES bench/lv_bench.cpp tests/fixtures/gfx_recording_api.cpp DEPS qv_gfx qv_core qv_engine)
if(TARGET qv_lv_bench)
  add_dependencies(qv_lv_bench QorvaneVell qv_romfixture_tool qv_stagepack)
  target_include_directories(qv_lv_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_compile_definitions(qv_lv_bench PRIVATE QV_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
endif()
