# AI graph gates I: the gate protocol (node checks, source and table checks,
# failure reports, branches, shared executors), the runtime references with
# character provenance and the catalog ids, and the gates of basic motion,
# character lifecycle and combat. Its own library: the scenario library's
# tests link without the character and prop operations the gates call.
qv_library(qv_scenario_ai APP
  SOURCES
    port/src/scenario_source_ai.cpp
    port/src/scenario_source_ai_refs.cpp
    port/src/scenario_source_ai_catalog.cpp
    port/src/scenario_source_ai_exec.cpp
    port/src/scenario_source_ai_gates.cpp
    # STANDIN (weak): the character actions and queries, chopper modes, gun damage, paths, teams and prop sounds.
    port/src/scenario_source_ai_standins.cpp)
if(TARGET qv_scenario_ai)
  target_include_directories(qv_scenario_ai PRIVATE ${CMAKE_SOURCE_DIR}/port/src)
endif()
