# The desktop save files: JSON agent, system, multiplayer player and setup
# files in the save folder,
# their migration, saved match scenarios, player statistics, achievements
# and per-agent preferences.
target_sources(qv_core PRIVATE
  port/src/saves/save.cpp
  port/src/saves/savefile.cpp
  port/src/saves/savefile_mp.cpp
  port/src/saves/savefile_weak.cpp
  port/src/saves/savemigrate.cpp
  port/src/saves/playerstats.cpp
  port/src/saves/achievements.cpp
  port/src/saves/prefs.cpp
  port/src/saves/scenario_save.cpp
  # STANDIN: the interface theme, chrome and font settings the preferences
  # use.
  port/src/saves/prefs_standins.cpp)

find_program(QV_SAVEFILE_PYTHON3 NAMES python3)

qv_test(qv_savefile_test
  SOURCES
    tests/port/src/saves/savefile_test.cpp
    tests/port/src/saves/savefile_mp_test.cpp
    tests/port/src/saves/savemigrate_test.cpp
    tests/port/src/saves/playerstats_test.cpp
    tests/port/src/saves/prefs_test.cpp
    tests/port/src/saves/scenario_save_test.cpp
  DEPS qv_core)

# The load-agent launch option on the built program, files checked by python3.
qv_test(qv_savefile_program_test
  SOURCES tests/port/src/saves/savefile_program_test.cpp
  DEPS qv_core
  XVFB)

foreach(t qv_savefile_test qv_savefile_program_test)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
    target_compile_definitions(${t} PRIVATE QV_PYTHON3="${QV_SAVEFILE_PYTHON3}")
  endif()
endforeach()
if(TARGET qv_savefile_program_test)
  add_dependencies(qv_savefile_program_test QorvaneVell qv_romfixture_tool)
endif()

foreach(f savefile playerstats prefs scenario_save)
  qv_fuzz(qv_${f}_fuzz SOURCES tests/fuzz/${f}_fuzz.cpp DEPS qv_core)
  if(TARGET qv_${f}_fuzz)
    target_include_directories(qv_${f}_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()

# nlohmann-json (header-only) is the benchmark's peer parser, not a dependency of the game.
qv_bench(qv_savefile_bench SOURCES bench/savefile_bench.cpp DEPS qv_core)
if(TARGET qv_savefile_bench)
  target_include_directories(qv_savefile_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()
