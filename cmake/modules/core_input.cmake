# Input II: the input devices (controllers, joysticks, keyboard, mouse and
# text entry), the input context stack and scene events (their
# stage-transition half is in frame_scene.cmake), and the GUI's menu pool
# (one live instance per menu type, owning the contexts it pushed).
target_sources(qv_core PRIVATE
  port/src/input/input.cpp
  port/src/input/input_kbm.cpp
  port/src/input/input_event.cpp
  port/src/input/inputctx.cpp
  port/src/input/scene.cpp
  port/src/input/menupool.cpp
  # STANDIN: empty dialog tables the pool registers until their screens exist.
  port/src/input/menupool_standins.cpp)

qv_test(qv_input_test
  SOURCES
    tests/port/src/input/input_test.cpp
    tests/port/src/input/input_kbm_test.cpp
    tests/port/src/input/inputctx_test.cpp
    tests/port/src/input/scene_test.cpp
  DEPS qv_core)

# Real X11 keyboard input: xdotool types into an SDL window under Xvfb.
qv_test(qv_input_x11_test
  SOURCES tests/port/src/input/input_x11_test.cpp
  DEPS qv_core
  XVFB)

# The built program's event path, from outside: smoke key taps and xdotool
# keys (the window has its display, and so the keyboard focus, to itself).
qv_test(qv_input_program_test
  SOURCES tests/port/src/input/input_program_test.cpp
  XVFB)
if(TARGET qv_input_program_test)
  # A virtual pad preloaded into the program; plain code, since the test's
  # shell tools load it as well.
  add_library(qv_virtual_pad_preload SHARED tests/fixtures/virtual_pad_preload.cpp)
  set_target_properties(qv_virtual_pad_preload PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  target_include_directories(qv_virtual_pad_preload PRIVATE ${SDL2_INCLUDE_DIRS})
  target_link_libraries(qv_virtual_pad_preload PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
  add_dependencies(qv_input_program_test QorvaneVell qv_virtual_pad_preload)
endif()

foreach(t qv_input_test qv_input_x11_test)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
  endif()
endforeach()
