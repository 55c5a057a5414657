# Input II: the input devices (controllers, joysticks, keyboard, mouse and
# text entry), the input context stack and scene events (their
# stage-transition half is in frame_scene.cmake), with the least form of the
# GUI's menu pool until its subsystem arrives.
target_sources(qv_core PRIVATE
  port/src/input/input.cpp
  port/src/input/input_kbm.cpp
  port/src/input/inputctx.cpp
  port/src/scene.cpp
  # STANDIN: the GUI's menu pool.
  port/src/menupool.cpp)

qv_test(qv_input_test
  SOURCES
    tests/port/src/input/input_test.cpp
    tests/port/src/input/input_kbm_test.cpp
    tests/port/src/input/inputctx_test.cpp
    tests/port/src/scene_test.cpp
  DEPS qv_core)

# Real X11 keyboard input: xdotool types into an SDL window under Xvfb.
qv_test(qv_input_x11_test
  SOURCES tests/port/src/input/input_x11_test.cpp
  DEPS qv_core
  XVFB SERIAL)

foreach(t qv_input_test qv_input_x11_test)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
  endif()
endforeach()
