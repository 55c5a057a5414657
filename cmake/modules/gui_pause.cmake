# GUI VI, the in-match pause window with its tabs, shortcut list and
# end-match confirmation, the held scoreboard and the game-over hook.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_pause.cpp)

# The window and the scoreboard on the headless GUI context; the match rows
# they read, the pause mode, the stage end and the configuration save are
# the test's recording fakes through the linker's wrapping.
set(QV_GUI_PAUSE_WRAPS
  menuPlaySound qvguiPauseGetOptions qvguiPauseGetScenario qvguiPauseGetStagenum qvguiPauseGetTimelimit
  qvguiPauseGetScorelimit qvguiPauseGetPaused qvguiPauseGetChrSlots qvguiPauseGetNormMplayerIsRunning
  qvguiPauseSetPlayerAborted qvguiPauseGetStageName mpGetPlayerRankings mpSetPaused lvGetStageTime60
  mainEndStage configSave)
qv_test(qv_gui_pause_test
  SOURCES tests/port/rastrel/gui/qvgui_pause_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_pause_test)
  target_include_directories(qv_gui_pause_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_PAUSE_WRAPS})
    target_link_options(qv_gui_pause_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program in a combat match, paused and ended through the window.
qv_test(qv_gui_pause_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_pause_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 400)
if(TARGET qv_gui_pause_program_test)
  add_dependencies(qv_gui_pause_program_test QorvaneVell qv_romfixture_tool)
endif()

# The Rankings tab with forty team rows at 1920 x 1080, headless.
qv_bench(qv_gui_pause_bench SOURCES bench/qvgui_pause_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_pause_bench)
  target_include_directories(qv_gui_pause_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_options(qv_gui_pause_bench PRIVATE -Wl,--wrap=qvguiPauseGetOptions -Wl,--wrap=mpGetPlayerRankings)
endif()
