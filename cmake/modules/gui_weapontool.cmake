# The modding hub's Weapons tool: the weapon list with the archive previews,
# the template start with its reference discovery, and the creator state the
# creator view and the save share. In the GUI library (the hub calls it); the
# builder and the graph archive reader it calls are weak there, so programs
# without the weapon creator still link.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_menu_weapontool.cpp)

# The tool on the headless GUI over the real catalog, ZIP reader, builder
# and graph compiler, with template archives the tests write; drawn texts
# through the linker's wrapping.
qv_test(qv_gui_weapontool_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_weapontool_test.cpp tests/fixtures/zip_fixture.cpp
  DEPS ${QV_WEAPONCREATOR_DEPS}
  LIBS ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_gui_weapontool_test)
  target_include_directories(qv_gui_weapontool_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_options(qv_gui_weapontool_test PRIVATE -Wl,--wrap=_ZN5ImGui15TextUnformattedEPKcS1_)
endif()

# The template start over arbitrary archives, nested members and texts.
qv_fuzz(qv_weapontool_template_fuzz
  SOURCES tests/fuzz/weapontool_template_fuzz.cpp tests/fixtures/zip_fixture.cpp
  DEPS ${QV_WEAPONCREATOR_DEPS})
if(TARGET qv_weapontool_template_fuzz)
  target_include_directories(qv_weapontool_template_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_libraries(qv_weapontool_template_fuzz PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)
endif()
