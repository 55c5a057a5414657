# The run script as a newcomer runs it (a copy in the test's folder, this
# build's programs): the try-out without a ROM image, the image in data/,
# and --no-tryout.
qv_test(qv_run_script_test SOURCES tests/scripts/run_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_run_script_test)
  # The script builds the try-out's copy of the default stage with the stage package tool.
  add_dependencies(qv_run_script_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out's mission stage played through the run script: pickups, the door, the lift.
qv_test(qv_tryout_mission_test SOURCES tests/scripts/tryout_mission_test.cpp XVFB TIMEOUT 600)
if(TARGET qv_tryout_mission_test)
  add_dependencies(qv_tryout_mission_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out's combat-simulator arena through the run script: listed, its ready matches, the base scenarios, kept files.
qv_test(qv_tryout_arena_test SOURCES tests/scripts/tryout_arena_test.cpp XVFB TIMEOUT 600)
if(TARGET qv_tryout_arena_test)
  add_dependencies(qv_tryout_arena_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out mission's objective through the run script: the gun carried into the lift's upper room ends the
# mission on the solo end screen.
qv_test(qv_tryout_objective_test SOURCES tests/scripts/tryout_objective_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_tryout_objective_test)
  add_dependencies(qv_tryout_objective_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out mission's lift and door through the run script: the lift coming down onto the player leaves it on the
# floor, then carries it; a shut door stops shots, an open one lets them through.
qv_test(qv_tryout_faults_test SOURCES tests/scripts/tryout_faults_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_tryout_faults_test)
  add_dependencies(qv_tryout_faults_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out mission's guards through the run script: a patrol, the alarm, cover, their fire and a death.
qv_test(qv_tryout_guards_test SOURCES tests/scripts/tryout_guards_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_tryout_guards_test)
  add_dependencies(qv_tryout_guards_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out mission's window and lights through the run script: the room beyond seen through the glass, the
# glass broken by a shot, rooms lit differently.
qv_test(qv_tryout_window_test SOURCES tests/scripts/tryout_window_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_tryout_window_test)
  add_dependencies(qv_tryout_window_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The combat simulator room's "Add Bot" in the try-out through the run script: each simulant gets a body the
# image holds and comes into the match.
qv_test(qv_tryout_addbot_test SOURCES tests/scripts/tryout_addbot_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_tryout_addbot_test)
  add_dependencies(qv_tryout_addbot_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out's save image as the game's pak layer reads it, and its stage copy's scene as the stage package's
# OBJ reader reads it (the writer is python).
find_program(QV_SCRIPTS_PYTHON3 NAMES python3)
qv_test(qv_tryout_files_test SOURCES tests/scripts/tryout_files_test.cpp
  DEPS qv_modasset qv_romimport qv_assets qv_audio qv_engine qv_core)
if(TARGET qv_tryout_files_test)
  target_compile_definitions(qv_tryout_files_test PRIVATE QV_PYTHON3="${QV_SCRIPTS_PYTHON3}")
  # The stage copy is built by the stage package tool as scripts/run.sh builds it.
  add_dependencies(qv_tryout_files_test qv_stagepack)
endif()

# The try-out played by a person through the window (xdotool), its three-minute log, and its gun on a later start.
qv_test(qv_tryout_play_test SOURCES tests/scripts/tryout_play_test.cpp XVFB TIMEOUT 600)
if(TARGET qv_tryout_play_test)
  add_dependencies(qv_tryout_play_test QorvaneVell qv_romfixture_tool qv_stagepack qv_weapongraph_runtime_dump)
  target_compile_definitions(qv_tryout_play_test PRIVATE QV_PYTHON3="${QV_SCRIPTS_PYTHON3}")
endif()
