# The modding hub: the panel with its ten tools, the tool row, close rules
# and the shared colours and path helpers; the INI editor and the model
# scale tool.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_menu_moddinghub.cpp
  port/rastrel/gui/qvgui_menu_inieditor.cpp)
# The INI editor reads component INI files through the mod files' parser.
set(QV_GUI_MODDINGHUB_DEPS qv_gui qv_mods qv_assets ${QV_FRAME_DEPS})

# The hub on the headless GUI: tools' pages, activation steps, the skin
# editor's hooks and the menu sounds through the linker's wrapping.
set(QV_GUI_MODDINGHUB_WRAPS
  qvguiPlaySound qvguiModManagerRenderContent qvguiModManagerRefreshSnapshot
  qvguiAudioModRender qvguiAudioModRefresh qvguiSkinEditorRender qvguiSkinEditorRefresh
  qvguiSkinEditorDismissTransientUi qvguiSkinEditorTryConsumeHubEscape
  _Z15renderIniEditorfff _Z15renderScaleToolfff _Z14renderPackToolfff _Z15renderMapImportfff
  _Z16renderChromeToolfff _Z14renderFontToolfff _Z16renderWeaponToolfff
  _Z17iniRefreshEntriesv _Z19scaleRefreshEntriesv _Z11importResetv _Z15chromeToolResetv _Z13fontToolResetv
  _Z17weaponToolRefreshv)
qv_test(qv_gui_moddinghub_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_moddinghub_test.cpp
  DEPS ${QV_GUI_MODDINGHUB_DEPS})
if(TARGET qv_gui_moddinghub_test)
  target_include_directories(qv_gui_moddinghub_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_MODDINGHUB_WRAPS})
    target_link_options(qv_gui_moddinghub_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The INI editor and scale tool over the real catalog, files and nested
# archives the test writes; drawn texts through the linker's wrapping.
qv_test(qv_gui_inieditor_test
  SOURCES tests/port/rastrel/gui/qvgui_menu_inieditor_test.cpp tests/fixtures/zip_fixture.cpp
  DEPS ${QV_GUI_MODDINGHUB_DEPS})
if(TARGET qv_gui_inieditor_test)
  target_include_directories(qv_gui_inieditor_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_link_options(qv_gui_inieditor_test PRIVATE -Wl,--wrap=_ZN5ImGui15TextUnformattedEPKcS1_)
endif()

# The INI editor's line reader over arbitrary files.
qv_fuzz(qv_gui_inieditor_fuzz SOURCES tests/fuzz/inieditor_fuzz.cpp DEPS ${QV_GUI_MODDINGHUB_DEPS})
if(TARGET qv_gui_inieditor_fuzz)
  target_include_directories(qv_gui_inieditor_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()

# The built program on the fixture image with a folder mod, walked by a
# smoke script: the main menu opens the hub, the INI editor saves a value.
qv_test(qv_gui_moddinghub_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_menu_moddinghub_program_test.cpp
  DEPS ${QV_GUI_MODDINGHUB_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_moddinghub_program_test)
  add_dependencies(qv_gui_moddinghub_program_test QorvaneVell qv_romfixture_tool)
endif()
