# Weapon creator I: the gameplay-graph pin types, the node-graph canvas (our
# own, over Dear ImGui draw lists), the weapon-graph node editor with its
# model and JSON loader (in the GUI library: the GUI starts and stops the
# editor's canvas), and the behaviour-graph builder with its creator state
# (it validates through the weapon graph compiler).
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_nodegraph_pins.cpp
  port/rastrel/gui/qvgui_nodegraph.cpp
  port/rastrel/gui/qvgui_weapongraph_model.cpp
  port/rastrel/gui/qvgui_weapongraph_editor.cpp)
target_link_libraries(qv_gui PRIVATE nlohmann_json::nlohmann_json)

qv_library(qv_weaponcreator APP
  SOURCES port/rastrel/gui/qvgui_weapongraph_builder.cpp
  DEPS imgui)

set(QV_WEAPONCREATOR_DEPS qv_weaponcreator qv_weapongraph ${QV_GUI_DEPS})

# Pin tables, the loader and parameter rewrites, the builder against the
# python golden of the seeds and the graph compiler, and the editor's
# frames on the headless GUI with injected mouse and keys.
qv_test(qv_weapongraph_editor_test
  SOURCES
    tests/port/rastrel/gui/qvgui_nodegraph_pins_test.cpp
    tests/port/rastrel/gui/qvgui_weapongraph_model_test.cpp
    tests/port/rastrel/gui/qvgui_weapongraph_builder_test.cpp
    tests/port/rastrel/gui/qvgui_weapongraph_editor_test.cpp
  DEPS ${QV_WEAPONCREATOR_DEPS}
  LIBS ZLIB::ZLIB nlohmann_json::nlohmann_json)
if(TARGET qv_weapongraph_editor_test)
  target_include_directories(qv_weapongraph_editor_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src
    ${CMAKE_SOURCE_DIR}/port/src/input ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
  target_compile_definitions(qv_weapongraph_editor_test PRIVATE QV_PYTHON3="${QV_PYTHON3}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The built program's quit walk with the editor's canvas made and freed by the GUI.
qv_test(qv_weapongraph_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_weapongraph_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_weapongraph_program_test)
  add_dependencies(qv_weapongraph_program_test QorvaneVell qv_romfixture_tool)
endif()

# The node editor's loader and its parameter rewrites over arbitrary text.
qv_fuzz(qv_weapongraph_loader_fuzz SOURCES tests/fuzz/weapongraph_loader_fuzz.cpp DEPS ${QV_GUI_DEPS})
qv_fuzz(qv_weapongraph_params_fuzz SOURCES tests/fuzz/weapongraph_params_fuzz.cpp DEPS ${QV_GUI_DEPS})
foreach(t qv_weapongraph_loader_fuzz qv_weapongraph_params_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()

# A 1080p frame of the graph tab with 48 nodes and 96 links against 3 % of a
# 60 Hz frame; the largest graph's regeneration against nlohmann-json.
qv_bench(qv_weapongraph_editor_bench SOURCES bench/weapongraph_editor_bench.cpp DEPS ${QV_WEAPONCREATOR_DEPS})
if(TARGET qv_weapongraph_editor_bench)
  target_link_libraries(qv_weapongraph_editor_bench PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)
endif()
