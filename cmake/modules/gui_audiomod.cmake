# The modding hub's Audio Mods tool: the catalog's audio entries, the
# soundtrack pack creator, the music track list with its preview and export,
# and the import of one sound file as an audio mod.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_audiomod.cpp)

set(QV_GUI_AUDIOMOD_DEPS qv_gui qv_mods qv_modmusic qv_assets ${QV_FRAME_DEPS})

# The tool on the headless GUI over the real catalog, mod manager, mod music
# player and files in a base folder of its own; drawn texts and menu sounds
# through the linker's wrapping; "audio.ini" read back by python3.
qv_test(qv_gui_audiomod_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_audiomod_test.cpp tests/port/rastrel/gui/modmgr_capture.cpp
  DEPS ${QV_GUI_AUDIOMOD_DEPS})
if(TARGET qv_gui_audiomod_test)
  target_include_directories(qv_gui_audiomod_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPlaySound _ZN5ImGui15TextUnformattedEPKcS1_)
    target_link_options(qv_gui_audiomod_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program: an MP3 imported from the hub, listed again after a
# restart, and a two-track soundtrack pack registered after the next one.
qv_test(qv_gui_audiomod_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_audiomod_program_test.cpp
  DEPS qv_core
  TIMEOUT 400)
if(TARGET qv_gui_audiomod_program_test)
  add_dependencies(qv_gui_audiomod_program_test QorvaneVell qv_romfixture_tool)
endif()
