# The updater's screens: the version watermark, the update bar, the Update
# Manager with the release list, the download window, the restart prompt
# and the settings view's Updates tab, over the updater's getters.
target_sources(qv_gui PRIVATE port/rastrel/gui/qvgui_updater.cpp)

# The screens on the headless GUI over a fake updater state (the getters
# answer from the test's state while it installs one) and a recording program launcher; checks
# and the texts drawn are caught through the linker's wrapping.
set(QV_GUI_UPDATER_WRAPS
  updaterGetStatus updaterGetReleaseCount updaterGetRelease updaterGetLatest updaterIsUpdateAvailable
  updaterGetProgress updaterGetStagedVersion updaterGetError updaterGetShowDevReleases updaterSetShowDevReleases
  updaterCheckAsync updaterDownloadAsync updaterDownloadCancel
  qvguiPauseGetNormMplayerIsRunning qvguiPauseMenuIsOpen _ZN5ImGui15TextUnformattedEPKcS1_)
qv_test(qv_gui_updater_test
  SOURCES tests/port/rastrel/gui/qvgui_updater_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_updater_test)
  target_include_directories(qv_gui_updater_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_UPDATER_WRAPS})
    target_link_options(qv_gui_updater_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The Update Manager with 50 releases, headless at 1920 x 1080, beside the
# same window with none, as a share of a 60 Hz frame.
qv_bench(qv_gui_updater_bench SOURCES bench/qvgui_updater_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_updater_bench)
  target_include_directories(qv_gui_updater_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  foreach(sym ${QV_GUI_UPDATER_WRAPS})
    if(NOT sym MATCHES "^_ZN")
      target_link_options(qv_gui_updater_bench PRIVATE -Wl,--wrap=${sym})
    endif()
  endforeach()
endif()
