# The weapon creator's save: the "Save Weapon Mod" modal, the typed weapon
# archive with its "mod.json" under the mods folder, and the mod manager's
# rescan, enable and apply. In the GUI library with the tool it belongs to;
# the builder and the graph compiler it calls are weak there.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_weaponsave.cpp)

# The save over the real catalog, mod manager, archive writer and graph
# compiler in a base folder of its own; the archives judged by python3's
# zipfile, configparser and json, unzip and the typed-archive check; the
# modal on the headless GUI, drawn texts and menu sounds through the
# linker's wrapping.
qv_test(qv_gui_weaponsave_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_weaponsave_test.cpp tests/port/rastrel/gui/modmgr_capture.cpp
  DEPS ${QV_WEAPONCREATOR_DEPS}
  LIBS ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_gui_weaponsave_test)
  target_include_directories(qv_gui_weaponsave_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_compile_definitions(qv_gui_weaponsave_test PRIVATE QV_PYTHON3="${QV_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  foreach(sym qvguiPlaySound _ZN5ImGui15TextUnformattedEPKcS1_)
    target_link_options(qv_gui_weaponsave_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# A save whose template holds 200 members (32 MiB) against the ZIP writer
# adding the same members alone (goal: at most 1.5 times).
qv_bench(qv_weaponsave_bench SOURCES bench/weaponsave_bench.cpp DEPS ${QV_WEAPONCREATOR_DEPS})
if(TARGET qv_weaponsave_bench)
  target_link_libraries(qv_weaponsave_bench PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)
endif()

# The saved weapon mod in play: the built program saves it through the hub,
# a second start finds it registered, and the Grid spawns it on a weapon pad
# that player 0 walks across, taking the weapon, before a frozen simulant; the
# statistics file is read by python3's json.
qv_test(qv_gui_weaponmod_play_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_weaponmod_play_program_test.cpp
  TIMEOUT 300)
if(TARGET qv_gui_weaponmod_play_program_test)
  add_dependencies(qv_gui_weaponmod_play_program_test QorvaneVell qv_romfixture_tool)
  target_compile_definitions(qv_gui_weaponmod_play_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
