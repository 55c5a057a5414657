# Runtime tables of behaviour graphs: held functions, projectile and entity
# runtimes with shared slots, the effect runtime and the registry the
# catalog and the weapon walker register into. The core keeps weak null
# forms of the catalog-facing entry points for executables without it.
qv_library(qv_weapongraph_runtime APP
  SOURCES
    port/src/scenario/weapon_graph_runtime_held.cpp
    port/src/scenario/weapon_graph_runtime_projectile.cpp
    port/src/scenario/weapon_graph_runtime_entity.cpp
    port/src/scenario/weapon_graph_runtime_effect.cpp
    port/src/scenario/weapon_graph_runtime_registry.cpp
    # Weak null forms of the world's custom tinted spark registry (qv_effects holds it).
    port/src/scenario/weapon_graph_runtime_sparks_weak.cpp)
target_include_directories(qv_weapongraph_runtime PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
target_sources(qv_core PRIVATE port/src/scenario/weapon_graph_runtime_null.cpp)

qv_test(qv_weapongraph_runtime_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/port/src/scenario/weapon_graph_runtime_test.cpp
  DEPS qv_weapongraph_runtime qv_weapongraph qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_weapongraph_runtime_test)
  target_include_directories(qv_weapongraph_runtime_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()

if(QV_TESTS OR QV_BENCH)
  # Registers weapon archives and prints the runtime tables as JSON (the tests run it as a process).
  add_executable(qv_weapongraph_runtime_dump tests/tools/weapongraph_runtime_dump.cpp)
  target_compile_options(qv_weapongraph_runtime_dump PRIVATE ${QV_WARNINGS})
  qv_link_whole(qv_weapongraph_runtime_dump qv_weapongraph_runtime qv_weapongraph qv_core)
  set_target_properties(qv_weapongraph_runtime_dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(TARGET qv_weapongraph_runtime_test)
    add_dependencies(qv_weapongraph_runtime_test qv_weapongraph_runtime_dump)
  endif()
endif()

qv_fuzz(qv_weapongraph_runtime_json_fuzz SOURCES tests/fuzz/weapongraph_runtime_json_fuzz.cpp
  DEPS qv_weapongraph_runtime qv_weapongraph qv_core)
qv_fuzz(qv_weapongraph_runtime_archive_fuzz
  SOURCES tests/fuzz/weapongraph_runtime_archive_fuzz.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_weapongraph_runtime qv_weapongraph qv_core)
foreach(t qv_weapongraph_runtime_json_fuzz qv_weapongraph_runtime_archive_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()
if(TARGET qv_weapongraph_runtime_archive_fuzz)
  target_link_libraries(qv_weapongraph_runtime_archive_fuzz PRIVATE ZLIB::ZLIB)
endif()

qv_bench(qv_weapongraph_runtime_bench
  SOURCES bench/weapon_graph_runtime_bench.cpp tests/fixtures/zip_fixture.cpp
  DEPS qv_weapongraph_runtime qv_weapongraph qv_core)
if(TARGET qv_weapongraph_runtime_bench)
  target_link_libraries(qv_weapongraph_runtime_bench PRIVATE ZLIB::ZLIB)
endif()

qv_test(qv_weapongraph_runtime_thread_test
  SOURCES tests/fixtures/zip_fixture.cpp tests/port/src/scenario/weapon_graph_runtime_thread_test.cpp
  DEPS qv_weapongraph_runtime qv_weapongraph qv_core LIBS ZLIB::ZLIB
  LABELS tsan)

# The program itself: graph weapons of the data folder registered at start-up.
qv_test(qv_weapongraph_runtime_program_test
  SOURCES tests/port/src/scenario/weapon_graph_runtime_program_test.cpp tests/fixtures/zip_fixture.cpp
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 600)
if(TARGET qv_weapongraph_runtime_program_test)
  target_include_directories(qv_weapongraph_runtime_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include ${CMAKE_SOURCE_DIR}/tests/fixtures)
  add_dependencies(qv_weapongraph_runtime_program_test QorvaneVell qv_romfixture_tool)
endif()
