# The GUI's model preview: the 512 x 512 framebuffer the menu model renderer
# draws one requested model into each frame, bake, skin override and
# capture, and the model preview panel. Reads textures back through the
# renderer's GL loader.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_charpreview.cpp)
set_source_files_properties(port/rastrel/gui/qvgui_charpreview.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/port/rastrel)

# Requests, render pass and panel on the headless GUI context over the real
# catalog and menu models; the gun memory's take and the menu model renderer
# are the test's own through the linker's wrapping.
qv_test(qv_gui_charpreview_test
  SOURCES tests/port/rastrel/gui/qvgui_charpreview_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_charpreview_test)
  target_include_directories(qv_gui_charpreview_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym bgunChangeGunMem menuRenderModel)
    target_link_options(qv_gui_charpreview_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The render pass and bake on a real window (Mesa under Xvfb), the menu model
# renderer the test's own.
qv_test(qv_gui_charpreview_xvfb_test XVFB
  SOURCES
    tests/port/rastrel/gfx_gl_fixture.cpp
    tests/port/rastrel/gui/qvgui_charpreview_xvfb_test.cpp
  DEPS ${QV_GUI_DEPS}
  LIBS qv_stb
  TIMEOUT 240)
if(TARGET qv_gui_charpreview_xvfb_test)
  target_include_directories(qv_gui_charpreview_xvfb_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel
    ${CMAKE_SOURCE_DIR}/tests/port/rastrel)
  foreach(sym bgunChangeGunMem menuRenderModel)
    target_link_options(qv_gui_charpreview_xvfb_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# An idle-rotating preview's request and display-list build at 1920 x 1080, headless.
qv_bench(qv_gui_charpreview_bench SOURCES bench/qvgui_charpreview_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_charpreview_bench)
  foreach(sym bgunChangeGunMem menuRenderModel)
    target_link_options(qv_gui_charpreview_bench PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
