# The room's combat simulator tab on the headless GUI over catalogs the
# tests write; the settings-dirty mark, sounds, language texts, unlocks, the
# drawn unformatted texts and the combos are recorded through the linker's
# wrapping.
qv_test(qv_gui_room_cs_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_room_cs_test.cpp
  DEPS qv_gui qv_net qv_mods qv_assets ${QV_FRAME_DEPS})
if(TARGET qv_gui_room_cs_test)
  target_include_directories(qv_gui_room_cs_test PRIVATE
    ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  if(QV_SAVEFILE_PYTHON3)
    target_compile_definitions(qv_gui_room_cs_test PRIVATE QV_PYTHON3="${QV_SAVEFILE_PYTHON3}")
  endif()
  # The room's own calls are C++: wrapped under their mangled names.
  foreach(sym _Z21roomMarkSettingsDirtyv qvguiPlaySound menuPlaySound langSafe langGet challengeIsFeatureUnlocked
      qvguiMenuAcceptPressed qvguiMenuCancelPressed menuGraphFirePushDialog
      _ZN5ImGui15TextUnformattedEPKcS1_ _ZN5ImGui10BeginComboEPKcS1_i)
    target_link_options(qv_gui_room_cs_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()
