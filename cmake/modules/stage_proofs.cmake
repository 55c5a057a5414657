# The fixture game on the running training stage, shown from outside: the
# text it draws read back from the screen.
qv_test(qv_text_program_test SOURCES tests/src/game/text_program_test.cpp XVFB TIMEOUT 900)
if(TARGET qv_text_program_test)
  add_dependencies(qv_text_program_test qv_fixture_game qv_romfixture_tool)
endif()
