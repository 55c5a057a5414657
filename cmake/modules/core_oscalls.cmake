# The console-OS call shim (port/src/sys/oscalls.cpp, listed in core.cmake): the
# console audio command emulation with its MP3 layer over libmpg123.
target_sources(qv_core PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/audio/audiocmd.cpp
  ${CMAKE_SOURCE_DIR}/port/src/platform/minimp3_mpg123.cpp)
target_link_libraries(qv_core PUBLIC PkgConfig::MPG123)

qv_test(qv_oscalls_test
  SOURCES
    tests/port/src/sys/oscalls_test.cpp
    tests/port/src/audio/audiocmd_test.cpp
  DEPS qv_core qv_engine)

qv_fuzz(qv_minimp3_fuzz SOURCES tests/fuzz/minimp3_fuzz.cpp DEPS qv_core)
qv_fuzz(qv_audiocmd_fuzz SOURCES tests/fuzz/audiocmd_fuzz.cpp DEPS qv_core)
