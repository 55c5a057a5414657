# The level editor: the editor model (catalog, objects, map records and the
# core tick, undo, the logic graph, map files, the spawn-point generator),
# the game-side session with its free-fly camera and starters, and play mode.
qv_library(qv_forge APP
  SOURCES
    port/src/forge/forge_catalog.cpp
    port/src/forge/forge_core.cpp
    port/src/forge/forge_objects.cpp
    port/src/forge/forge_undo.cpp
    port/src/forge/forge_logic.cpp
    port/src/forge/forge_serialize.cpp
    port/src/forge/forge_navspawn.cpp
    port/src/forge/forge_session.cpp
    port/src/forge/forge_runtime.cpp
    # The editor's window, sidebar, tabs and HUD.
    port/rastrel/gui/qvgui_forge_control.cpp
    port/rastrel/gui/qvgui_forge_editor.cpp
    port/rastrel/gui/qvgui_forge_gameplay.cpp
    port/rastrel/gui/qvgui_forge_hud.cpp
    port/rastrel/gui/qvgui_forge_level.cpp
    port/rastrel/gui/qvgui_forge_objects.cpp
    port/rastrel/gui/qvgui_forge_setup.cpp
  DEPS qv_engine qv_mods qv_core)
target_include_directories(qv_forge PRIVATE ${CMAKE_SOURCE_DIR}/port/src/forge)
target_link_libraries(qv_forge PRIVATE imgui)

# Play mode and the session reach props, doors, weapons, bodies, simulants,
# the spawn pool and the renderer's debug modes: the editor's tests link the
# game's real subsystems (the bot tests' set).
set(QV_FORGE_DEPS qv_forge ${QV_BOTS_TEST_DEPS})

qv_test(qv_forge_test
  SOURCES
    tests/port/src/forge/forge_catalog_test.cpp
    tests/port/src/forge/forge_objects_test.cpp
    tests/port/src/forge/forge_core_test.cpp
    tests/port/src/forge/forge_undo_test.cpp
    tests/port/src/forge/forge_logic_test.cpp
    tests/port/src/forge/forge_serialize_test.cpp
    tests/port/src/forge/forge_navspawn_test.cpp
    tests/port/src/forge/forge_session_test.cpp
    tests/port/src/forge/forge_runtime_test.cpp
    # The empty-map test scenario hands over to the session starters.
    tests/port/src/boot/testscen_test.cpp
   
    tests/fixtures/stage_world.cpp
  DEPS ${QV_FORGE_DEPS}
  LIBS ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_forge_test)
  target_include_directories(qv_forge_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/forge ${CMAKE_SOURCE_DIR}/port/src/input)
  target_compile_definitions(qv_forge_test PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Play mode with real crates, doors and a weapon pad on the small object stage, their models
# OBJ sources of a mods tree the test writes; the objects' neighbours are the real ones.
qv_test(qv_forge_play_test
  SOURCES
    tests/port/src/forge/forge_play_test.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
    tests/fixtures/zip_fixture.cpp
  DEPS ${QV_FORGE_DEPS}
  LIBS ZLIB::ZLIB)
if(TARGET qv_forge_play_test)
  target_include_directories(qv_forge_play_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/forge)
endif()

# Play mode's simulants made real on the character tick loop's arena: its character pool, bodies and
# animations. The tick loop's fixture answers the AI run and the team comparison itself (linked first, it wins
# over the character library's), as in the simulants' own harness.
qv_test(qv_forge_bots_test
  SOURCES
    tests/port/src/forge/forge_bots_test.cpp
    tests/fixtures/chrtick.cpp
    tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp
  DEPS ${QV_FORGE_DEPS})
if(TARGET qv_forge_bots_test)
  target_link_options(qv_forge_bots_test PRIVATE -Wl,--allow-multiple-definition)
endif()

# The program on the default stage with a map saved into its mods directory.
qv_test(qv_forge_program_test
  SOURCES tests/port/src/forge/forge_program_test.cpp
  DEPS ${QV_FORGE_DEPS}
  LIBS ZLIB::ZLIB
  XVFB TIMEOUT 600)
if(TARGET qv_forge_program_test)
  add_dependencies(qv_forge_program_test QorvaneVell qv_romfixture_tool)
endif()

# The editor's window, sidebar, tick and HUD on the headless GUI over a session in free-fly.
qv_test(qv_forge_editor_test
  SOURCES tests/port/rastrel/gui/qvgui_forge_editor_test.cpp
  DEPS ${QV_FORGE_DEPS})
if(TARGET qv_forge_editor_test)
  target_include_directories(qv_forge_editor_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input)
endif()

# The built program: the empty-map launch with the editor's window clicked through its items.
qv_test(qv_forge_editor_program_test
  SOURCES tests/port/rastrel/gui/qvgui_forge_editor_program_test.cpp
  DEPS ${QV_FORGE_DEPS}
  XVFB TIMEOUT 300)
if(TARGET qv_forge_editor_program_test)
  add_dependencies(qv_forge_editor_program_test QorvaneVell qv_romfixture_tool)
endif()

# The editor's Objects tab over a full map with the whole catalog open, and its Control tab over a full logic
# graph, each against a 60 Hz frame at 1920 x 1080 on the headless GUI.
qv_bench(qv_gui_forge_bench SOURCES bench/qvgui_forge_bench.cpp DEPS ${QV_FORGE_DEPS})
if(TARGET qv_gui_forge_bench)
  target_link_libraries(qv_gui_forge_bench PRIVATE imgui)
endif()

# The map reader over arbitrary "map.json" texts.
qv_fuzz(qv_forge_serialize_fuzz SOURCES tests/fuzz/forge_serialize_fuzz.cpp
  DEPS ${QV_FORGE_DEPS})

# The worst logic firing against a frame; a full map's save and load against nlohmann-json.
# Entering play on the character tick loop's arena, against the same objects and simulants made directly.
qv_bench(qv_forge_bench SOURCES bench/forge_bench.cpp tests/fixtures/chrtick.cpp tests/fixtures/chrstage.cpp
    tests/fixtures/tilebuilder.cpp tests/fixtures/zip_fixture.cpp
  DEPS ${QV_FORGE_DEPS})
if(TARGET qv_forge_bench)
  # The tick loop's fixture answers the AI run and the team comparison itself, as in the simulants' benchmark.
  target_link_options(qv_forge_bench PRIVATE -Wl,--allow-multiple-definition)
endif()
