# Renderer, second half: texture import and cache, the frame driver's
# start-up and frames, skin capture, the OpenGL back-end with our own
# entry-point loader and its render thread, the SDL2 window back-end with
# frame pacing, and the headless pair chosen without a display.
target_sources(qv_gfx PRIVATE
  port/rastrel/gfx_pc_texture_import.cpp
  port/rastrel/gfx_pc_skin.cpp
  port/rastrel/gfx_pacing.cpp
  port/rastrel/gfx_gl_loader.cpp
  port/rastrel/gfx_opengl.cpp
  port/rastrel/gfx_opengl_fb.cpp
  port/rastrel/gfx_opengl_thread.cpp
  port/rastrel/gfx_sdl2.cpp
  port/rastrel/gfx_headless.cpp
  # The GUI preview's override skin for programs without the GUI (weak).
  port/rastrel/gfx_charpreview_fallback.cpp)
target_link_libraries(qv_gfx PUBLIC SDL2::SDL2)

# Real pixels: an SDL2 window with an OpenGL context under Xvfb (Mesa).
qv_test(qv_gfx_gl_test XVFB
  SOURCES
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/port/rastrel/gfx_opengl_test.cpp
    tests/port/rastrel/gfx_sdl2_test.cpp
  DEPS qv_gfx qv_core qv_engine
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_gfx_gl_test)
  target_include_directories(qv_gfx_gl_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()

# The built program's title frames and the programs made ahead for them.
qv_test(qv_gfx_gl_program_test XVFB
  SOURCES tests/port/rastrel/gfx_opengl_program_test.cpp
  DEPS qv_gfx qv_core qv_engine
  TIMEOUT 240)
if(TARGET qv_gfx_gl_program_test)
  add_dependencies(qv_gfx_gl_program_test QorvaneVell qv_romfixture_tool)
endif()
