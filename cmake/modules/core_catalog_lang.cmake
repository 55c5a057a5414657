# The language manifest (text banks from the catalog's language entries into
# the text module's bank tables) and the font catalog (the game's font
# record rebuilt from a font archive). In the core library beside the
# catalog, whose load lifecycle calls the manifest.
target_sources(qv_core PRIVATE
  port/src/catalog/langmanifest.cpp
  port/src/catalog/fontcatalog.cpp)

qv_test(qv_lang_test
  SOURCES
    tests/port/src/catalog/langmanifest_test.cpp
    tests/port/src/catalog/fontcatalog_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture ZLIB::ZLIB)
if(TARGET qv_lang_test)
  target_include_directories(qv_lang_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/port/src)
  target_compile_definitions(qv_lang_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
