# The modding hub's "Menu Style" tool: an image turned into a nine-slice UI
# chrome frame mod (pixel work on the CPU, the preview through the GL loader,
# the TGA and "mod.json" written atomically, the style registered, activated
# and enabled).
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_chrometool.cpp)
# The preview's upload goes through the renderer's GL loader.
set_source_files_properties(port/rastrel/gui/qvgui_menu_chrometool.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/port/rastrel)

# The tool's processing, files and save on the real mod manager and chrome
# styles; python3 with PIL writes the sources and computes the expected TGA.
qv_test(qv_gui_chrometool_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_chrometool_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_chrometool_test)
  target_include_directories(qv_gui_chrometool_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_compile_definitions(qv_gui_chrometool_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Image load and processing over arbitrary bytes and settings.
qv_fuzz(qv_gui_chrometool_fuzz SOURCES tests/fuzz/chrometool_fuzz.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_chrometool_fuzz)
  target_include_directories(qv_gui_chrometool_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()

# Processing and uploading a 4096 x 4096 image against a plain nearest-neighbour copy and one upload.
qv_bench(qv_gui_chrometool_bench SOURCES bench/chrometool_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_chrometool_bench)
  target_include_directories(qv_gui_chrometool_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()

# The built program on the fixture image, walked by a smoke script: the hub's
# Menu Style tab loads a PNG, squares it and saves it as a mod.
qv_test(qv_gui_chrometool_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_chrometool_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_chrometool_program_test)
  target_compile_definitions(qv_gui_chrometool_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_gui_chrometool_program_test QorvaneVell qv_romfixture_tool)
endif()
