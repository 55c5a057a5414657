# The smoke test harness ("--smoke <script.json>"; port/src/boot/smoke.cpp is in
# qv_core's own list) and the command-line launch options
# (port/src/boot/bootcli.cpp, in core_boot.cmake). The tests run the program
# under Xvfb, as CI does.
target_sources(qv_core PRIVATE
  # STANDIN: least forms of what the launch options fill (launchsvc.h).
  # Whoever builds one takes its file and drops it from here.
  src/game/menus/missionconfig.cpp
  src/game/mplayer/mpsetup.cpp)

qv_test(qv_smoke_test
  SOURCES
    tests/port/src/boot/smoke_test.cpp
    tests/port/src/boot/bootcli_test.cpp
  DEPS qv_core
  XVFB)
if(TARGET qv_smoke_test)
  target_include_directories(qv_smoke_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  add_dependencies(qv_smoke_test QorvaneVell)
endif()

qv_fuzz(qv_smoke_fuzz SOURCES tests/fuzz/smoke_fuzz.cpp DEPS qv_core)
if(TARGET qv_smoke_fuzz)
  target_include_directories(qv_smoke_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

# The X server of the test fixture's own keeps serving after its socket file went (tests/fixtures/xvfb_exec.sh).
qv_test(qv_xvfb_exec_test SOURCES tests/fixtures/xvfb_exec_test.cpp XVFB TIMEOUT 120)

# Runs that repeat on the built program: the fixed step and a seed give the same captures and game lines twice,
# and item events click the main menu's settings by label.
qv_test(qv_repeatrun_program_test SOURCES tests/port/src/boot/repeatrun_program_test.cpp XVFB TIMEOUT 600)
if(TARGET qv_repeatrun_program_test)
  add_dependencies(qv_repeatrun_program_test QorvaneVell qv_romfixture_tool)
endif()
