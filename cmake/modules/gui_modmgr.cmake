# Modding hub I, second half: the mod manager screen (the hub's first tool
# and its free-standing window) and the hub's Mod Pack page; the typed
# archive sample "examples/modding/typed-qvxxx-basic/" built beside the
# program from its text sources.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_modmgr.cpp
  port/rastrel/gui/qvgui_menu_modpack.cpp)

# The sample: "mod.json" copied and one ".qvweapon" written by the typed-archive writer from "weapon.ini" and the
# model it names.
qv_program(qv_modsample SOURCES port/src/mods/modsample_tool.cpp DEPS qv_mods qv_assets qv_core)
set(QV_MODSAMPLE_SRC ${CMAKE_SOURCE_DIR}/examples/modding/typed-qvxxx-basic)
set(QV_MODSAMPLE_OUT ${CMAKE_BINARY_DIR}/bin/examples/modding/typed-qvxxx-basic)
add_custom_command(OUTPUT ${QV_MODSAMPLE_OUT}/basic-sidearm.qvweapon ${QV_MODSAMPLE_OUT}/mod.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/examples/modding
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:qv_modsample> ${QV_MODSAMPLE_SRC}
    ${QV_MODSAMPLE_OUT} basic-sidearm
  DEPENDS qv_modsample ${QV_MODSAMPLE_SRC}/mod.json ${QV_MODSAMPLE_SRC}/weapon.ini ${QV_MODSAMPLE_SRC}/model.obj
  COMMENT "Building the typed archive sample examples/modding/typed-qvxxx-basic"
  VERBATIM)
add_custom_target(qv_modsample_folder ALL DEPENDS ${QV_MODSAMPLE_OUT}/basic-sidearm.qvweapon)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies QorvaneVell qv_modsample_folder)

set(QV_GUI_MODMGR_DEPS qv_gui qv_mods qv_assets ${QV_FRAME_DEPS})

# The screen and the page on the headless GUI over the real catalog, mod
# manager, packer and installer, on folders the tests build; drawn texts and
# menu sounds through the linker's wrapping; archives checked by python3.
qv_test(qv_gui_modmgr_test
  SOURCES
    tests/port/rastrel/gui/modmgr_screen_test.cpp
    tests/port/rastrel/gui/modpack_page_test.cpp
    tests/port/rastrel/gui/modmgr_capture.cpp
  DEPS ${QV_GUI_MODMGR_DEPS})
if(TARGET qv_gui_modmgr_test)
  target_include_directories(qv_gui_modmgr_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPlaySound _ZN5ImGui15TextUnformattedEPKcS1_)
    target_link_options(qv_gui_modmgr_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
  add_dependencies(qv_gui_modmgr_test qv_modsample_folder)
endif()

# The built program: the hub's Mod Manager and Mod Pack on a mods folder the test builds.
qv_test(qv_gui_modmgr_program_test XVFB
  SOURCES tests/port/rastrel/gui/modmgr_program_test.cpp
  DEPS qv_core
  TIMEOUT 400)
if(TARGET qv_gui_modmgr_program_test)
  add_dependencies(qv_gui_modmgr_program_test QorvaneVell qv_romfixture_tool qv_modsample_folder)
endif()

# A headless 1920 x 1080 frame of the screen with 512 components and 32 mods,
# and a snapshot refresh beside a bare walk of the catalog copying the same fields.
qv_bench(qv_gui_modmgr_bench SOURCES bench/modmgr_screen_bench.cpp DEPS ${QV_GUI_MODMGR_DEPS})
if(TARGET qv_gui_modmgr_bench)
  target_include_directories(qv_gui_modmgr_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()
