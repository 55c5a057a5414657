# Stage files: the setup, pads and tiles converters (in qv_romimport) against
# console-format builders, read back through the stage loader's records.
qv_test(qv_stagefiles_test
  SOURCES tests/port/src/preprocess/stagefiles_test.cpp
  DEPS qv_romimport qv_core qv_engine
  LIBS qv_romfixture)
if(TARGET qv_stagefiles_test)
  target_include_directories(qv_stagefiles_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
