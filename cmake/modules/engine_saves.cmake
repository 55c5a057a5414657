# The console save layer: the save buffer, the pak devices with the note
# file system inside the EEPROM image, its creation and repair, the boss
# file and the captured-head state.
target_sources(qv_engine PRIVATE
  src/game/menus/savebuffer.cpp
  src/game/menus/pak.cpp
  src/game/menus/pak_repair.cpp
  src/game/menus/pak_init.cpp
  src/game/menus/pak_state.cpp
  src/game/menus/pakerror.cpp
  src/game/menus/filemgr.cpp
  src/game/menus/filemgr_dialogs.cpp
  src/game/menus/filelist.cpp
  src/game/menus/filemgr_select.cpp
  src/game/menus/bossfile.cpp
  src/game/menus/camdraw.cpp
  # STANDIN: the title flags and the multiplayer track selection.
  src/game/menus/saves_standins.cpp)

find_program(QV_SAVES_PYTHON3 NAMES python3)

qv_test(qv_saves_test
  SOURCES
    tests/src/game/menus/savebuffer_test.cpp
    tests/src/game/menus/pak_test.cpp
    tests/src/game/menus/bossfile_test.cpp
    tests/src/game/menus/camdraw_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_saves_test)
  target_compile_definitions(qv_saves_test PRIVATE QV_PYTHON3="${QV_SAVES_PYTHON3}")
endif()

# The program writes, keeps and recreates its save image (python lister).
qv_test(qv_saves_program_test
  SOURCES tests/src/game/menus/pak_program_test.cpp
  DEPS qv_core
  XVFB)
if(TARGET qv_saves_program_test)
  target_compile_definitions(qv_saves_program_test PRIVATE QV_PYTHON3="${QV_SAVES_PYTHON3}")
  add_dependencies(qv_saves_program_test QorvaneVell qv_romfixture_tool)
endif()

# A save stopped at each EEPROM transfer: the transfers are counted through
# the linker's wrapping of the EEPROM write.
qv_test(qv_saves_crash_test
  SOURCES tests/src/game/menus/pak_crash_test.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_saves_crash_test)
  target_link_options(qv_saves_crash_test PRIVATE -Wl,--wrap=osEepromLongWrite)
  target_compile_definitions(qv_saves_crash_test PRIVATE QV_PYTHON3="${QV_SAVES_PYTHON3}")
endif()

qv_fuzz(qv_pak_fuzz SOURCES tests/fuzz/pak_fuzz.cpp DEPS qv_engine qv_core)
if(TARGET qv_pak_fuzz)
  target_include_directories(qv_pak_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()

qv_bench(qv_saves_bench SOURCES bench/saves_bench.cpp DEPS qv_engine qv_core)

# The pak state machine over a temp save folder and SDL virtual controllers,
# rumble, the pak dialogs, and the file manager with its lists and console
# dialogs over a real image, dialogs going through the menu engine with its
# test neighbours.
qv_test(qv_pakstate_test
  SOURCES
    tests/src/game/menus/pak_state_test.cpp
    tests/src/game/menus/filemgr_test.cpp
    tests/src/game/menus/filemgr_dialogs_test.cpp
    tests/src/game/menus/menu_fixture.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_pakstate_test)
  target_compile_definitions(qv_pakstate_test PRIVATE QV_PYTHON3="${QV_SAVES_PYTHON3}")
  target_include_directories(qv_pakstate_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures ${CMAKE_SOURCE_DIR}/port/src/input)
  # The file manager and the players' saved-file guids here are the real ones.
  set(qv_pakstate_wraps ${QV_MENU_TEST_WRAPS})
  list(REMOVE_ITEM qv_pakstate_wraps filemgrSaveOrLoad menuPlayerConfigFileGuid)
  foreach(sym ${qv_pakstate_wraps})
    target_link_options(qv_pakstate_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

qv_fuzz(qv_filelist_fuzz SOURCES tests/fuzz/filelist_fuzz.cpp DEPS qv_engine qv_core)
if(TARGET qv_filelist_fuzz)
  target_include_directories(qv_filelist_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
