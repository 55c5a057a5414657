# The end-of-stage screens: the multiplayer end screen (rankings by team,
# awards, statistics, return or quit) and the solo end screen (debrief,
# combat, objectives, new cheats, next, retry or main menu); their sibling
# dialogs draw nothing.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_endscreen.cpp)

# The end screens on the headless GUI context; the match rankings, the shot
# counts, the objectives and the bridge's end-screen rows are the test's own.
set(QV_GUI_ENDSCREEN_WRAPS
  mpGetPlayerRankings mpstatsGetPlayerShotCountByRegion mpstatsGetPlayerKillCount
  objectiveGetCount objectiveGetDifficultyBits objectiveGetText objectiveCheck
  qvguiEndscreenHasNextMission qvguiEndscreenNextMissionLabel qvguiEndscreenGetDifficulty
  qvguiEndscreenExitToMainMenu qvguiSoloRoomReturn qvguiEndscreenNextMission qvguiEndscreenStartMission
  endscreenMenuTitleStageCompleted endscreenMenuTitleStageFailed)
qv_test(qv_gui_endscreen_test
  SOURCES tests/port/rastrel/gui/qvgui_endscreen_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_endscreen_test)
  target_include_directories(qv_gui_endscreen_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_ENDSCREEN_WRAPS})
    target_link_options(qv_gui_endscreen_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program: a failed solo mission's end screen and its main-menu confirmation.
qv_test(qv_gui_endscreen_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_endscreen_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 400)
if(TARGET qv_gui_endscreen_program_test)
  add_dependencies(qv_gui_endscreen_program_test QorvaneVell qv_romfixture_tool)
endif()

# The built program: a match started from the solo room ends on the end
# screen and Play Again brings the solo room back; a match with kills ends
# on rankings that agree with its kill feed.
qv_test(qv_gui_endscreen_room_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_endscreen_room_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 500)
if(TARGET qv_gui_endscreen_room_program_test)
  add_dependencies(qv_gui_endscreen_room_program_test QorvaneVell qv_romfixture_tool)
endif()

# The multiplayer end screen with 40 rankings at 1920 x 1080, headless.
qv_bench(qv_gui_endscreen_bench SOURCES bench/qvgui_endscreen_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_endscreen_bench)
  target_include_directories(qv_gui_endscreen_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym mpGetPlayerRankings mpstatsGetPlayerShotCountByRegion mpstatsGetPlayerKillCount qvguiEndscreenGetAward1
      qvguiEndscreenGetAward2 qvguiEndscreenGetMedals qvguiEndscreenGetPlacementIndex qvguiEndscreenGetWeaponOfChoiceName)
    target_link_options(qv_gui_endscreen_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
