# The program on the running training stage of the fixture package, shown from outside: the
# text it draws read back from the screen, and the setup records its
# package gives compiled and walked by the stage load.
# The counter is read from captures of the whole screen of the test's own
# display.
qv_test(qv_text_program_test SOURCES tests/src/game/weapons/text_program_test.cpp XVFB TIMEOUT 900)
qv_test(qv_setup_program_test SOURCES tests/src/game/stage/setup_program_test.cpp XVFB TIMEOUT 600)
foreach(t qv_text_program_test qv_setup_program_test)
  if(TARGET ${t})
    add_dependencies(${t} QorvaneVell qv_romfixture_tool)
  endif()
endforeach()
