# Controller sampling: the console game's controller module over the
# console-OS shim; the pak records come with the saves (engine_saves.cmake).
target_sources(qv_engine PRIVATE
  src/lib/joy.cpp)

qv_test(qv_joy_test
  SOURCES tests/src/lib/joy_test.cpp
  DEPS qv_core qv_engine)
if(TARGET qv_joy_test)
  # The shim reads held actions: the test sets them through the action map's test accessors.
  target_include_directories(qv_joy_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
endif()
