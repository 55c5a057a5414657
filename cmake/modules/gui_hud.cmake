# GUI V, in-match overlays: the score panel, the match-start countdown with
# its cancellation banner, the interaction and cutscene-skip prompts, the
# subtitles and the radial quick menu; the kill feed with the suppressed
# save-player dialog; the social and achievement toasts. Stand-ins (weak)
# for the social store's mask, friends and blocks.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_hud.cpp
  port/rastrel/gui/qvgui_killfeed.cpp
  port/rastrel/gui/qvgui_toasts.cpp
  # STANDIN (weak): social notification mask, friends and blocks.
  port/rastrel/gui/qvgui_hud_standins.cpp)

# The overlays on the headless GUI context; the bridge rows they read are
# the tests' recording fakes through the linker's wrapping, and so are the
# menu sounds, the rankings, the prop prompt, the social store and the
# achievement service.
set(QV_GUI_HUD_WRAPS
  menuPlaySound qvguiPauseGetNormMplayerIsRunning qvguiPauseGetPaused qvguiHudIsTeamsEnabled
  qvguiHudGetTeamName qvguiHudGetTeamColor qvguiHudGetScoreLimit qvguiHudGetTeamScoreLimit
  qvguiHudGetTimeLimitTicks qvguiHudGetRadarRect lvGetStageTime60 mpGetTeamRankings mpGetPlayerRankings
  qvguiCountdownIsActive qvguiCountdownGetSecs qvguiCancelledIsActive qvguiCancelledGetName
  qvguiCancelledClear netLobbyRequestCancel qvguiSubtitlesSnapshot qvguiCutsceneSkipPromptShouldRender
  qvguiCutsceneSkipPromptPlayer qvguiActiveMenuIsOpen qvguiActiveMenuRadialGetAlphaFrac
  qvguiActiveMenuRadialGetOuterDiamondScreen qvguiActiveMenuRadialGetSlotWidthPx qvguiActiveMenuRadialIsCramped
  qvguiActiveMenuRadialIsEditMode qvguiActiveMenuRadialGetLocalPlayerCount qvguiActiveMenuRadialQuerySlot
  qvguiActiveMenuRadialGetSelectionCenterScreen qvguiActiveMenuRadialGetSlotNum
  qvguiActiveMenuRadialGetSelectionPulseRGBA qvguiDrawActionPromptCenteredWithHold
  socialNotifMaskGet socialFriendByHandle socialBlockIsHandle
  achievementGetNewlyUnlocked achievementGetCount achievementGetByIndex
  propInteractPromptLabel propInteractPromptHoldThresholdMs propInteractPromptPreferPressStyle)
qv_test(qv_gui_hud_test
  SOURCES
    tests/port/rastrel/gui/qvgui_hud_test.cpp
    tests/port/rastrel/gui/qvgui_killfeed_test.cpp
    tests/port/rastrel/gui/qvgui_toasts_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_hud_test)
  target_include_directories(qv_gui_hud_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_HUD_WRAPS})
    target_link_options(qv_gui_hud_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# Score panel, twelve feed lines, four subtitles and the open radial menu at 1920 x 1080, headless.
qv_bench(qv_gui_hud_bench SOURCES bench/qvgui_hud_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_hud_bench)
  target_include_directories(qv_gui_hud_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPauseGetNormMplayerIsRunning qvguiPauseGetPaused qvguiHudIsTeamsEnabled qvguiHudGetScoreLimit
      qvguiHudGetTimeLimitTicks qvguiHudGetRadarRect mpGetPlayerRankings qvguiSubtitlesSnapshot qvguiActiveMenuIsOpen
      qvguiActiveMenuRadialGetAlphaFrac qvguiActiveMenuRadialGetOuterDiamondScreen qvguiActiveMenuRadialGetSlotWidthPx
      qvguiActiveMenuRadialIsCramped qvguiActiveMenuRadialIsEditMode qvguiActiveMenuRadialGetLocalPlayerCount
      qvguiActiveMenuRadialGetSlotNum qvguiActiveMenuRadialQuerySlot qvguiActiveMenuRadialGetSelectionCenterScreen
      qvguiActiveMenuRadialGetSelectionPulseRGBA)
    target_link_options(qv_gui_hud_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program in a combat match with in-process captures.
qv_test(qv_gui_hud_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_hud_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 700)
if(TARGET qv_gui_hud_program_test)
  add_dependencies(qv_gui_hud_program_test QorvaneVell qv_romfixture_tool)
endif()
