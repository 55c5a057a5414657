# GUI I: Dear ImGui inside the game window (start, frame gate, overlays'
# order, event filter, console window, safe area), the hot-swap registry of
# GUI render functions for console dialogs, menu navigation input and debug
# shortcuts, and the menu graph. The menu pool is in the core library
# (core_input.cmake): the input-context layer starts it.
find_file(QV_GUI_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT QV_GUI_FONT)
  message(FATAL_ERROR "DejaVuSans.ttf missing: run scripts/setup.sh (fonts-dejavu-core)")
endif()

qv_library(qv_gui APP
  SOURCES
    port/rastrel/gui/qvgui.cpp
    port/rastrel/gui/qvgui_console.cpp
    port/rastrel/gui/qvgui_font.cpp
    port/rastrel/gui/qvgui_hotswap.cpp
    port/rastrel/gui/qvgui_nav.cpp
    port/rastrel/gui/menugraph.cpp
    port/rastrel/gui/qvgui_bootoverlay.cpp
    port/rastrel/gui/qvgui_chrome.cpp
    port/rastrel/gui/qvgui_nineslice.cpp
    port/rastrel/gui/qvgui_themefile.cpp
    port/rastrel/gui/qvgui_themereg.cpp
    port/rastrel/gui/qvgui_themeeditor.cpp
    port/rastrel/gui/qvgui_theme_uitex.cpp
    port/rastrel/gui/qvgui_fontmgr.cpp
    port/rastrel/gui/qvgui_fontmod.cpp
    port/rastrel/gui/qvgui_filebrowser.cpp
    port/rastrel/gui/qvgui_prompts.cpp
    port/rastrel/gui/qvgui_style.cpp
    port/rastrel/gui/qvgui_theme.cpp
    port/rastrel/gui/qvgui_widgets.cpp
    # STANDIN (weak): the frame-gate reasons, start-up and overlays of GUI
    # modules not built yet.
    port/rastrel/gui/qvgui_modules_standins.cpp
  DEPS imgui SDL2::SDL2 OpenGL::GL)
target_include_directories(qv_gui PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
# The UI textures upload through the renderer's GL loader and decode PNGs through Debian's stb_image.
set_source_files_properties(port/rastrel/gui/qvgui_theme_uitex.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/port/rastrel)
target_link_libraries(qv_gui PRIVATE qv_stb)
set_source_files_properties(port/rastrel/gui/qvgui_font.cpp PROPERTIES
  COMPILE_DEFINITIONS "QVGUI_FONT_PATH=\"${QV_GUI_FONT}\""
  OBJECT_DEPENDS ${QV_GUI_FONT})

# The modding hub's screens read component INI files and the mod manager (mod files, typed archives).
set(QV_GUI_DEPS qv_gui qv_mods qv_assets ${QV_FRAME_DEPS})

# The GUI on its headless back-end (ImGui's window and item queries), the
# pool and the graph over the real input stack and menu engine.
qv_test(qv_gui_test
  SOURCES
    tests/port/rastrel/gui/qvgui_test.cpp
    tests/port/rastrel/gui/qvgui_itemrec_test.cpp
    tests/port/rastrel/gui/qvgui_hotswap_test.cpp
    tests/port/rastrel/gui/qvgui_nav_test.cpp
    tests/port/rastrel/gui/menugraph_engine_test.cpp
    tests/port/src/input/menupool_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_test)
  target_include_directories(qv_gui_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
endif()

# The look and the shared widgets on the headless context; menu sounds are
# recorded through the linker's wrapping of the menu engine's player.
qv_test(qv_gui_look_test
  SOURCES tests/port/rastrel/gui/qvgui_look_test.cpp tests/port/rastrel/gui/qvgui_nineslice_test.cpp
    tests/port/rastrel/gui/qvgui_themefile_test.cpp tests/port/rastrel/gui/qvgui_fontmgr_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_look_test)
  target_include_directories(qv_gui_look_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_link_options(qv_gui_look_test PRIVATE -Wl,--wrap=menuPlaySound)
endif()

# Real pixels under Xvfb, and the built program's smoke run.
qv_test(qv_gui_xvfb_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_xvfb_test.cpp tests/port/rastrel/gui/qvgui_look_xvfb_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 240)
if(TARGET qv_gui_xvfb_test)
  target_include_directories(qv_gui_xvfb_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  add_dependencies(qv_gui_xvfb_test QorvaneVell qv_romfixture_tool)
endif()

# The UI textures on a real GL context: archives from an installed general
# texture table (checked by python), the late init, lookups and image files.
qv_test(qv_gui_uitex_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_theme_uitex_test.cpp
  DEPS ${QV_GUI_DEPS} qv_assets qv_mods
  TIMEOUT 240)
if(TARGET qv_gui_uitex_test)
  target_include_directories(qv_gui_uitex_test PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel)
  target_compile_definitions(qv_gui_uitex_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(qv_gui_uitex_test QorvaneVell qv_romfixture_tool)
endif()

# The theme registry: the built-in archives (checked by python), the mods
# scan over real folders, archives and links, and the active theme in qv.ini;
# the theme editor's saved mods (python's json and zipfile) and the program
# runs of the Interface tab and the editor.
qv_test(qv_gui_themereg_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_themereg_test.cpp tests/port/rastrel/gui/qvgui_themeeditor_test.cpp
  DEPS ${QV_GUI_DEPS} qv_assets qv_mods qv_romimport
  TIMEOUT 240)
if(TARGET qv_gui_themereg_test)
  target_include_directories(qv_gui_themereg_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
  target_compile_definitions(qv_gui_themereg_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(qv_gui_themereg_test QorvaneVell qv_romfixture_tool)
endif()

qv_bench(qv_gui_bench SOURCES bench/qvgui_bench.cpp DEPS ${QV_GUI_DEPS})

# The menu graph over the real pool; the menu engine's stack calls are
# recorded through the linker's wrapping.
qv_test(qv_menugraph_test
  SOURCES tests/port/rastrel/gui/menugraph_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_menugraph_test)
  target_include_directories(qv_menugraph_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
  foreach(sym menuPushDialog menuPopDialog func0f0f8120 menuSwitchToDialog)
    target_link_options(qv_menugraph_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The menu render pass's hand-over of the open dialogs to the GUI belongs to
# the menu engine's library.
target_sources(qv_engine PRIVATE src/game/menus/menurender.cpp)

# The chrome manifest reader over arbitrary bytes.
qv_fuzz(qv_gui_chrome_fuzz SOURCES tests/fuzz/qvgui_chrome_fuzz.cpp DEPS ${QV_GUI_DEPS})
# The UI textures' TGA reader and "ui" component scanner; the theme file
# tokenizer and parser with the nine-slice reader.
qv_fuzz(qv_gui_uitex_fuzz SOURCES tests/fuzz/qvgui_uitex_fuzz.cpp DEPS ${QV_GUI_DEPS})
qv_fuzz(qv_gui_themefile_fuzz SOURCES tests/fuzz/qvgui_themefile_fuzz.cpp DEPS ${QV_GUI_DEPS})
# The theme registry's display-name scanner and seen list.
qv_fuzz(qv_gui_themereg_fuzz SOURCES tests/fuzz/qvgui_themereg_fuzz.cpp DEPS ${QV_GUI_DEPS})

# The look's share of a 60 Hz frame on the headless back-end.
qv_bench(qv_gui_look_bench SOURCES bench/qvgui_look_bench.cpp DEPS ${QV_GUI_DEPS})
# The UI textures' late init beside reading and uploading the same members
# (GL, under a display), and a tiled nine-slice dialog frame's share of a frame.
qv_bench(qv_gui_theme_bench SOURCES bench/qvgui_theme_bench.cpp DEPS ${QV_GUI_DEPS} qv_assets qv_mods)
if(TARGET qv_gui_theme_bench)
  target_include_directories(qv_gui_theme_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel ${CMAKE_SOURCE_DIR}/port/src)
endif()
