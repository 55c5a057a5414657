# The run script as a newcomer runs it (a copy in the test's folder, this
# build's programs): the try-out without a ROM image, the image in data/,
# and --no-tryout.
qv_test(qv_run_script_test SOURCES tests/scripts/run_test.cpp XVFB TIMEOUT 300)
if(TARGET qv_run_script_test)
  add_dependencies(qv_run_script_test QorvaneVell qv_romfixture_tool)
endif()
