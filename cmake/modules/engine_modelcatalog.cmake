# The model catalog: body and head metadata, validated loads, safe lookups
# with base-game fallbacks and the thumbnail ring. In the engine library, as
# it reads the text banks and the stage pool; the core keeps a weak
# catalogInit for executables without it.
target_sources(qv_engine PRIVATE
  ${CMAKE_SOURCE_DIR}/port/src/catalog/modelcatalog.cpp
  # STANDIN: the GUI's character preview.
  ${CMAKE_SOURCE_DIR}/port/src/catalog/modelcatalog_weak.cpp)

qv_test(qv_modelcatalog_test
  SOURCES tests/port/src/catalog/modelcatalog_test.cpp
  DEPS qv_mods qv_assets qv_engine qv_core)
if(TARGET qv_modelcatalog_test)
  target_include_directories(qv_modelcatalog_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
