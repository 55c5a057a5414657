# Peer file transfer between friends, in the core library beside the other
# social services: the hub starts it, the frame loop ticks it, the share
# service and the chat panel send through it, and received mods go through
# the mod manager's installer (weak references: programs of the core alone
# have none).
target_sources(qv_core PRIVATE
  port/src/online/filetransfer.cpp)

find_program(QV_FILETRANSFER_PYTHON3 NAMES python3)

# Transfers against friends that are real peers on loopback (their own
# keys and sockets, frames built and dropped by the test), on a clock of
# the test's own; sidecars read back by python3's json, mod archives made
# by python3's zipfile and installed through the real mod manager.
qv_test(qv_online_filetransfer_test
  SOURCES tests/port/src/online/filetransfer_test.cpp
  DEPS qv_mods qv_assets qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_online_filetransfer_test)
  target_compile_definitions(qv_online_filetransfer_test PRIVATE QV_PYTHON3="${QV_FILETRANSFER_PYTHON3}")
endif()

# Arbitrary datagrams to the receive path.
qv_fuzz(qv_filetransfer_fuzz SOURCES tests/fuzz/filetransfer_fuzz.cpp DEPS qv_core)

# The built program installs and enables an archive through
# "--debug-install-received-mod", and a damaged one changes nothing.
qv_test(qv_online_filetransfer_program_test
  SOURCES tests/port/src/online/filetransfer_program_test.cpp
  TIMEOUT 300)
if(TARGET qv_online_filetransfer_program_test)
  add_dependencies(qv_online_filetransfer_program_test QorvaneVell qv_romfixture_tool)
  target_compile_definitions(qv_online_filetransfer_program_test PRIVATE QV_PYTHON3="${QV_FILETRANSFER_PYTHON3}")
endif()

# 16 MiB between two processes ticking at 60 Hz on loopback, beside a
# loopback TCP copy of the same bytes in the same run.
qv_bench(qv_filetransfer_bench SOURCES bench/filetransfer_bench.cpp DEPS qv_core)

# A python3 friend sends the running program, in a window, two mods nobody
# asked for: each waits disabled behind the received-mod prompt, whose
# buttons keep one off and enable the other.
qv_test(qv_online_filetransfer_prompt_program_test
  SOURCES tests/port/src/online/filetransfer_prompt_program_test.cpp
  XVFB TIMEOUT 300)
if(TARGET qv_online_filetransfer_prompt_program_test)
  add_dependencies(qv_online_filetransfer_prompt_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_online_filetransfer_prompt_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net
    ${CMAKE_SOURCE_DIR}/tests/port/src/online)
  target_compile_definitions(qv_online_filetransfer_prompt_program_test PRIVATE QV_PYTHON3="${QV_FILETRANSFER_PYTHON3}")
endif()
