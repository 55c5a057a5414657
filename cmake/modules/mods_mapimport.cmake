# Map import (a folder of editable stage sources becomes "mods/imported_<name>") and the modding hub's Map Import
# page in front of it. Named after mods.cmake and gui.cmake, whose libraries it adds to.
target_sources(qv_mods PRIVATE port/src/mods/mapimport.cpp)
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_mapimport.cpp)

# The import's edge list over source trees the test writes (scene.glb from the stage scene writer), the written
# JSON and INI files read back by python3's json and configparser.
qv_test(qv_mapimport_test
  SOURCES tests/port/src/mods/mapimport_test.cpp
  DEPS qv_mods qv_assets qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_mapimport_test)
  target_include_directories(qv_mapimport_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_compile_definitions(qv_mapimport_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QV_PYTHON3="${QV_PYTHON3}")
endif()

# The page on the headless GUI over the real import; drawn texts through the linker's wrapping.
qv_test(qv_gui_mapimport_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_mapimport_test.cpp tests/port/rastrel/gui/modmgr_capture.cpp
  DEPS qv_gui qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_mapimport_test)
  target_include_directories(qv_gui_mapimport_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_compile_definitions(qv_gui_mapimport_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  foreach(sym qvguiPlaySound _ZN5ImGui15TextUnformattedEPKcS1_)
    target_link_options(qv_gui_mapimport_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program: the hub's Map Import page from the main menu's "Mods" on folders the test writes.
qv_test(qv_gui_mapimport_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_mapimport_program_test.cpp
  DEPS qv_core
  TIMEOUT 400)
if(TARGET qv_gui_mapimport_program_test)
  target_compile_definitions(qv_gui_mapimport_program_test PRIVATE QV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_gui_mapimport_program_test QorvaneVell qv_romfixture_tool)
endif()

# Importing a 2,000-file, 64 MiB folder beside std::filesystem::copy of the same tree.
qv_bench(qv_mapimport_bench SOURCES bench/mapimport_bench.cpp tests/fixtures/zip_fixture.cpp DEPS qv_mods qv_assets qv_core)
