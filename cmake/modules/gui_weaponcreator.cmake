# The Weapons tool's creator view: the Details, Assets (mesh selector and
# picker, catalog pickers, import rows), graph and Payloads tabs and the
# "Save Weapon Mod" button. A library of its own: it draws the builder's
# graph tab (qv_weaponcreator, declared in a module read after this one),
# and the hub in qv_gui keeps weak null forms for tests that link no creator.
qv_library(qv_weaponcreator_view APP
  SOURCES port/rastrel/gui/qvgui_menu_weaponcreator.cpp
  DEPS imgui)
target_include_directories(qv_weaponcreator_view PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
# Programs that link the GUI without the creator keep its weak null forms.
target_sources(qv_gui PRIVATE port/rastrel/gui/weak/qvgui_weaponcreator_weak.cpp)

set(QV_WEAPONCREATOR_VIEW_DEPS qv_weaponcreator_view qv_weaponcreator qv_weapongraph ${QV_GUI_MODDINGHUB_DEPS})

# The view on the headless GUI over the real catalog and builder: the
# weapon-mesh rule, the mesh picker, the Details and Assets tabs, the import
# browser and the graph row's import; drawn texts and menu sounds through
# the linker's wrapping.
qv_test(qv_gui_weaponcreator_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_weaponcreator_test.cpp
  DEPS ${QV_WEAPONCREATOR_VIEW_DEPS}
  LIBS ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_gui_weaponcreator_test)
  target_include_directories(qv_gui_weaponcreator_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPlaySound _ZN5ImGui15TextUnformattedEPKcS1_)
    target_link_options(qv_gui_weaponcreator_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program on the fixture image, walked by a smoke script: a weapon
# of the list as template, renamed, seeded, an OBJ imported and saved; the
# archive judged by unzip, python3, the typed archive checker, the release
# validation and the graph validator.
qv_test(qv_gui_weaponmod_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_weaponmod_program_test.cpp
  DEPS ${QV_WEAPONCREATOR_VIEW_DEPS}
  LIBS ZLIB::ZLIB nlohmann_json::nlohmann_json
  TIMEOUT 300)
if(TARGET qv_gui_weaponmod_program_test)
  add_dependencies(qv_gui_weaponmod_program_test QorvaneVell qv_romfixture_tool)
endif()
