# The setup core of the combat simulator over the console setup dialogs:
# the scenario lists and options, "More Options", the limits, the weapons,
# the random-weapon selection and the arena list from the catalog.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_mpsetup.cpp)

# The screens on the headless GUI over the real menu engine, console
# handlers, hot-swap registry, match setup and catalog; the sounds, the
# menu-cancel action, the texts and the drawn text lines are the test's through the
# linker's wrapping.
qv_test(qv_gui_menu_mpsetup_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_mpsetup_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_menu_mpsetup_test)
  target_include_directories(qv_gui_menu_mpsetup_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym qvguiPlaySound qvguiMenuCancelPressed langGet _ZN5ImGui15TextUnformattedEPKcS1_)
    target_link_options(qv_gui_menu_mpsetup_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The arena list with 200 arenas, headless at 1920 x 1080, beside an empty
# one, as a share of a 60 Hz frame; the arena names through the wrapped
# text lookup.
qv_bench(qv_gui_arena_bench SOURCES bench/qvgui_arena_bench.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_arena_bench)
  target_include_directories(qv_gui_arena_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_options(qv_gui_arena_bench PRIVATE -Wl,--wrap=langGet)
endif()
