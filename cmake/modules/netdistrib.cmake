# Mod distribution: the catalog advertisement and difference, component
# archives streamed in chunks with their SHA-256, the client's verified
# unpacking, and the registration of each received component in the catalog.
target_sources(qv_net PRIVATE
  port/src/net/netmsg_distrib.cpp
  port/src/net/netdistrib.cpp
  port/src/net/netdistrib_register.cpp)

# The messages, the server's queue and stream, the client's receive slots and
# checks, unpacking, approval and crash recovery, against raw ENet peers.
qv_test(qv_netdistrib_test
  SOURCES tests/port/src/net/netdistrib_test.cpp
  DEPS qv_mods qv_assets ${QV_NET_DEPS}
  LIBS PkgConfig::ENET ZLIB::ZLIB)
if(TARGET qv_netdistrib_test)
  target_include_directories(qv_netdistrib_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# A received component's INI turned into its catalog entry, over real folders
# and archives, with the real INI reader, descriptor values and theme registry.
qv_test(qv_netdistrib_register_test
  SOURCES
    tests/port/src/net/netdistrib_register_test.cpp
    tests/fixtures/zip_fixture.cpp
    tests/fixtures/typed_archive_fixture.cpp
  DEPS ${QV_NET_DEPS} qv_gui qv_mods qv_assets
  LIBS ZLIB::ZLIB)
if(TARGET qv_netdistrib_register_test)
  target_include_directories(qv_netdistrib_register_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

qv_fuzz(qv_netdistrib_fuzz SOURCES tests/fuzz/netdistrib_fuzz.cpp DEPS ${QV_NET_DEPS})
if(TARGET qv_netdistrib_fuzz)
  target_include_directories(qv_netdistrib_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net ${CMAKE_SOURCE_DIR}/tests/fixtures)
endif()
qv_fuzz(qv_netdistrib_register_fuzz SOURCES tests/fuzz/netdistrib_register_fuzz.cpp DEPS ${QV_NET_DEPS} qv_mods qv_assets)

# The program end to end: a dedicated server whose mods hold a folder mod, the
# scripted leader and clients on bases of their own (a fresh install, a run's
# copy at the leader's start, recovery after a kill), checked against the
# python reference (tests/fixtures/qvca.py). A server and a client per case.
qv_net_program_test(qv_netdistrib_program_test tests/port/src/net/netdistrib_program_test.cpp TIMEOUT 420
  PROCESSORS 4)

# A 32 MiB component from the request to its registration over loopback ENet,
# one service of both hosts per 120 Hz frame, beside the same pack, zlib,
# SHA-256, inflate and unpack plus a loopback TCP copy; and the server's frame
# time while it streams 50 MiB to two clients, against a quarter of a frame.
qv_bench(qv_netdistrib_bench SOURCES bench/netdistrib_bench.cpp DEPS qv_mods qv_assets ${QV_NET_DEPS})
if(TARGET qv_netdistrib_bench)
  target_include_directories(qv_netdistrib_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  target_link_libraries(qv_netdistrib_bench PRIVATE PkgConfig::ENET ZLIB::ZLIB)
endif()
