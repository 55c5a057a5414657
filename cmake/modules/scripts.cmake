# The run script as a newcomer runs it (a copy in the test's folder, this
# build's programs): the try-out without a ROM image, the image in data/,
# and --no-tryout.
qv_test(qv_run_script_test SOURCES tests/scripts/run_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_run_script_test)
  # The script builds the try-out's copy of the default stage with the stage package tool.
  add_dependencies(qv_run_script_test QorvaneVell qv_romfixture_tool qv_stagepack)
endif()

# The try-out's save image as the game's pak layer reads it, and its stage copy's scene as the stage package's
# OBJ reader reads it (the writer is python).
find_program(QV_SCRIPTS_PYTHON3 NAMES python3)
qv_test(qv_tryout_files_test SOURCES tests/scripts/tryout_files_test.cpp
  DEPS qv_modasset qv_romimport qv_assets qv_audio qv_engine qv_core)
if(TARGET qv_tryout_files_test)
  target_compile_definitions(qv_tryout_files_test PRIVATE QV_PYTHON3="${QV_SCRIPTS_PYTHON3}")
endif()
