# Modding hub II, the Font Mod page (hub tool 8): a TrueType or OpenType file
# copied into "mods/Fonts/<slug>/" with "font.json" and "mod.json". Faces are
# checked with Debian's FreeType (libfreetype-dev) before they are copied.
pkg_check_modules(QV_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_fontmod.cpp)
target_link_libraries(qv_gui PRIVATE PkgConfig::QV_FREETYPE)

# The page on the headless GUI over the real mod manager and font list, in a
# base folder of its own: the save's checks and messages, slugs and JSON
# escapes, the copy and both files read back by python3, the file browser.
qv_test(qv_gui_fontmod_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_fontmod_test.cpp tests/port/rastrel/gui/modmgr_capture.cpp
  DEPS qv_gui qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_fontmod_test)
  target_include_directories(qv_gui_fontmod_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_options(qv_gui_fontmod_test PRIVATE -Wl,--wrap=_ZN5ImGui15TextUnformattedEPKcS1_)
endif()

# The built program: the hub's Font Mod page saves DejaVu Sans as a mod that
# the next start discovers; a truncated copy is refused.
qv_test(qv_gui_fontmod_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_fontmod_program_test.cpp
  DEPS qv_core
  TIMEOUT 400)
if(TARGET qv_gui_fontmod_program_test)
  add_dependencies(qv_gui_fontmod_program_test QorvaneVell qv_romfixture_tool)
endif()

# The face check over arbitrary bytes.
qv_fuzz(qv_gui_fontmod_fuzz SOURCES tests/fuzz/fontmod_face_fuzz.cpp DEPS qv_gui qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_fontmod_fuzz)
  target_include_directories(qv_gui_fontmod_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()
