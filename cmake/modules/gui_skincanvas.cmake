# The skin editor's paint surface (layers, blend modes, compositing, the GL
# texture through the renderer's loader, the undo ring), its palette
# reduction and the body's UV outline. Pixel work needs no GL.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_skin_canvas.cpp
  port/rastrel/gui/qvgui_skin_quantize.cpp
  port/rastrel/gui/qvgui_skin_uv.cpp)
set_source_files_properties(port/rastrel/gui/qvgui_skin_canvas.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/port/rastrel)

# The canvas headless: limits, layers, blend values, the undo ring, and the
# compositing against a python3 reference on random layered images.
qv_test(qv_gui_skin_canvas_test
  SOURCES tests/port/rastrel/gui/qvgui_skin_canvas_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_skin_canvas_test)
  target_compile_definitions(qv_gui_skin_canvas_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The quantiser's edge cases, and median cut, nearest colour and both
# ditherings against the python3 reference on random images.
qv_test(qv_gui_skin_quantize_test
  SOURCES tests/port/rastrel/gui/qvgui_skin_quantize_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_skin_quantize_test)
  target_compile_definitions(qv_gui_skin_quantize_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# The UV outline over the real catalog and body manager with model trees
# built by the test.
qv_test(qv_gui_skin_uv_test
  SOURCES tests/port/rastrel/gui/qvgui_skin_uv_test.cpp
  DEPS ${QV_GUI_DEPS})

# Compositing 256 x 256 x 8 layers and quantising 256 x 256 to 256 colours
# against their shares of a 60 Hz frame (headless, no upload).
qv_bench(qv_gui_skin_canvas_bench SOURCES bench/skin_canvas_bench.cpp DEPS ${QV_GUI_DEPS})

# The canvas texture on a real context (Mesa under Xvfb).
qv_test(qv_gui_skin_canvas_xvfb_test XVFB
  SOURCES
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/port/rastrel/gui/qvgui_skin_canvas_xvfb_test.cpp
  DEPS ${QV_GUI_DEPS}
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_gui_skin_canvas_xvfb_test)
  target_include_directories(qv_gui_skin_canvas_xvfb_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel
    ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
endif()
