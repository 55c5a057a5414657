# Server queries (both sides), remote administration and the ban list, in
# the network library.
target_sources(qv_net PRIVATE
  port/src/net/netquery.cpp
  port/src/net/netadmin.cpp
  port/src/net/netbans.cpp)

# A real server of ours on loopback against python's query client and raw
# ENet peers sending CLC_ADMIN; the token slots and the rate table on fake
# clocks; the ban file on disk.
qv_test(qv_netquery_test
  SOURCES
    tests/port/src/net/netquery_test.cpp
    tests/port/src/net/netadmin_test.cpp
  DEPS ${QV_NET_DEPS}
  LIBS PkgConfig::ENET)
if(TARGET qv_netquery_test)
  target_include_directories(qv_netquery_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  target_compile_definitions(qv_netquery_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()

# Arbitrary datagrams to the server's connectionless intercept and to the
# client's answer reader; arbitrary CLC_ADMIN and SVC_ADMIN payloads and ban
# files.
qv_fuzz(qv_netquery_fuzz SOURCES tests/fuzz/netquery_fuzz.cpp DEPS ${QV_NET_DEPS})
qv_fuzz(qv_netadmin_fuzz SOURCES tests/fuzz/netadmin_fuzz.cpp DEPS ${QV_NET_DEPS})
foreach(t qv_netquery_fuzz qv_netadmin_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net ${CMAKE_SOURCE_DIR}/tests/fixtures)
  endif()
endforeach()

# An answered query (challenge, verification and response) beside the two
# SHA-256 computations it needs.
qv_bench(qv_netquery_bench SOURCES bench/netquery_bench.cpp DEPS ${QV_NET_DEPS})
if(TARGET qv_netquery_bench)
  target_include_directories(qv_netquery_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# The game program as a dedicated server administered by raw ENet peers: a
# command-line token, lock-out, a ban across a restart, a query from python,
# token files refused.
qv_net_program_test(qv_netadmin_program_test tests/port/src/net/netadmin_program_test.cpp TIMEOUT 300 PROCESSORS 2)
if(TARGET qv_netadmin_program_test)
  # python's query client checks the answer's checksum with crcmod.
  target_compile_definitions(qv_netadmin_program_test PRIVATE QV_PYTHON3="${QV_PYTHON3}")
endif()
