# The simulant setup screens over the console simulant dialogs: the slot
# list, adding or changing a simulant from its profile, editing one, and its
# head and body from the catalog with a model preview.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_botsetup.cpp)

# The screens on the headless GUI over the real menu engine, console
# handlers, hot-swap registry and catalog; the sounds, the menu-cancel
# action, the texts and the combos are the test's through the linker's
# wrapping.
qv_test(qv_gui_menu_botsetup_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_botsetup_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_botsetup_test)
  target_include_directories(qv_gui_menu_botsetup_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPlaySound qvguiMenuCancelPressed langGet _ZN5ImGui10BeginComboEPKcS1_i)
    target_link_options(qv_gui_menu_botsetup_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The simulant list with 32 simulants, headless at 1920 x 1080, beside an
# empty one, as a share of a 60 Hz frame.
qv_bench(qv_gui_botsetup_bench SOURCES bench/qvgui_botsetup_bench.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_botsetup_bench)
  target_include_directories(qv_gui_botsetup_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()
