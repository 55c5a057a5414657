# GUI IV: the solo mission screens (mission list with its detail panel,
# difficulty, overview and briefing, the pause screen, inventory list and
# abort confirmation). Stand-ins (weak) for the console solo front end's
# dialog tables, unlock rule, briefing loader, mission start and abort.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_solomission.cpp
  # STANDIN (weak): the solo front end's tables and handlers.
  port/rastrel/gui/qvgui_solomission_standins.cpp)

# The solo screens on the headless GUI context over the real menu engine.
qv_test(qv_gui_solomission_test
  SOURCES tests/port/rastrel/gui/qvgui_solomission_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_solomission_test)
  target_include_directories(qv_gui_solomission_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_gui_solomission_test PRIVATE -Wl,--wrap=menuPlaySound -Wl,--wrap=langGet
    -Wl,--wrap=invGetCount -Wl,--wrap=invGetNameByIndex)
endif()

# The built program walked from the main menu into a solo stage and out through the abort modal.
qv_test(qv_gui_solomission_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_solomission_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 400)
if(TARGET qv_gui_solomission_program_test)
  add_dependencies(qv_gui_solomission_program_test QorvaneVell qv_romfixture_tool)
endif()

# The mission list's share of a 60 Hz frame on the headless back-end.
qv_bench(qv_gui_solomission_bench SOURCES bench/qvgui_solomission_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_solomission_bench)
  target_link_options(qv_gui_solomission_bench PRIVATE -Wl,--wrap=langGet)
endif()
