# Character animation archives: the animations segment as glTF animations in typed archives.
target_sources(qv_romexport PRIVATE ${CMAKE_SOURCE_DIR}/port/src/romimport/romextract_qvanimchr.cpp)

if(NOT QV_PYTHON3)
  find_program(QV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
endif()

qv_test(qv_romexport_animchr_test
  SOURCES tests/port/src/romimport/romextract_qvanimchr_test.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine
  LIBS qv_romfixture nlohmann_json::nlohmann_json ZLIB::ZLIB)
if(TARGET qv_romexport_animchr_test)
  target_include_directories(qv_romexport_animchr_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_compile_definitions(qv_romexport_animchr_test PRIVATE QV_PYTHON3="${QV_PYTHON3}"
    QV_GLTF_CHECK="${CMAKE_SOURCE_DIR}/tests/fixtures/qvanim_gltf_check.py")
endif()

# The glTF builder on random segments and rows.
qv_fuzz(qv_qvanim_gltf_fuzz SOURCES tests/fuzz/qvanim_gltf_fuzz.cpp DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_qvanim_gltf_fuzz)
  target_include_directories(qv_qvanim_gltf_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
  target_link_libraries(qv_qvanim_gltf_fuzz PRIVATE nlohmann_json::nlohmann_json)
endif()

# The program itself on the fixture image.
qv_test(qv_romextract_animchr_program_test
  SOURCES tests/port/src/romimport/romextract_qvanimchr_program_test.cpp
  LIBS qv_romfixture ZLIB::ZLIB
  TIMEOUT 1800)
if(TARGET qv_romextract_animchr_program_test)
  target_include_directories(qv_romextract_animchr_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src
    ${CMAKE_SOURCE_DIR}/port/include ${CMAKE_SOURCE_DIR}/src/include)
  target_compile_definitions(qv_romextract_animchr_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
  add_dependencies(qv_romextract_animchr_program_test QorvaneVell)
endif()

# The five character exporters on a full-size set against the single-pass
# limit of their archives, and a later start's probes against opening each
# archive once.
qv_bench(qv_chararchive_export_bench SOURCES bench/chararchive_export_bench.cpp
  DEPS qv_romexport qv_romimport qv_stagedata qv_scenario qv_assets qv_audio qv_core qv_engine)
if(TARGET qv_chararchive_export_bench)
  target_include_directories(qv_chararchive_export_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/tests/fixtures)
  target_link_libraries(qv_chararchive_export_bench PRIVATE qv_romfixture ZLIB::ZLIB OpenSSL::Crypto)
endif()
