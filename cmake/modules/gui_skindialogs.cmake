# The skin editor's dialogs and files: the skin saved as a mod folder (TGA,
# "skin.ini", "mod.json", written atomically) and registered at once, an
# image imported into a new layer (sized before decoding), the palette
# conversion with its preview and the template export as PNG with the UV
# outline burned in. The preview's texture goes through the GL loader.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_skin_editor_dialogs.cpp)
set_source_files_properties(port/rastrel/gui/qvgui_skin_editor_dialogs.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/port/rastrel)

# The dialogs' files on the real canvas, quantiser, mod manager and catalog
# (python3 with PIL writes the images and reads the TGA, PNG, INI and JSON
# back), and the dialogs on the headless GUI inside the hub, whose skin
# editor page and the editor's two facts come from the test through the
# linker's wrapping.
set(QV_GUI_SKINDIALOGS_WRAPS
  qvguiPlaySound qvguiSkinEditorRender qvguiSkinEditorRefresh qvguiSkinEditorDismissTransientUi
  qvguiSkinEditorTryConsumeHubEscape _Z26skinEditorGetPreviewBodyIdv _Z29skinEditorGetSelectedCharNamev)
qv_test(qv_gui_skindialogs_test
  SOURCES tests/port/rastrel/gui/qvgui_skin_editor_dialogs_test.cpp
  DEPS ${QV_GUI_MODDINGHUB_DEPS})
if(TARGET qv_gui_skindialogs_test)
  target_include_directories(qv_gui_skindialogs_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_compile_definitions(qv_gui_skindialogs_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  foreach(sym ${QV_GUI_SKINDIALOGS_WRAPS})
    target_link_options(qv_gui_skindialogs_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The image import over arbitrary bytes on canvases of any size and layer count.
qv_fuzz(qv_gui_skin_import_fuzz SOURCES tests/fuzz/skin_import_fuzz.cpp DEPS ${QV_GUI_MODDINGHUB_DEPS})
if(TARGET qv_gui_skin_import_fuzz)
  target_include_directories(qv_gui_skin_import_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()

# The built program on the fixture image, walked by a smoke script: a
# painted skin with an imported layer saved as a mod, exported with and
# without the UV guide and converted to 16 colours; a restart finds the skin
# in the catalog.
qv_test(qv_gui_skin_editor_files_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_skin_editor_files_program_test.cpp
  DEPS ${QV_GUI_MODDINGHUB_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_skin_editor_files_program_test)
  target_compile_definitions(qv_gui_skin_editor_files_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_gui_skin_editor_files_program_test QorvaneVell qv_romfixture_tool)
endif()
