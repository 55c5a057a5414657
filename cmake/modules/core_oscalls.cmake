# The console-OS call shim (port/src/oscalls.cpp, listed in core.cmake) with
# the least forms of the input, audio-output and video services it calls.
target_sources(qv_core PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/oscalls_standins.cpp)

qv_test(qv_oscalls_test
  SOURCES
    tests/port/src/oscalls_test.cpp
  DEPS qv_core qv_engine)
