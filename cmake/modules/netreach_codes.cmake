# Network reach, the codes part: connect codes, the STUN discovery and the
# HTTPS public-address lookup.

# Connect codes sit in the core library: the video facade's window title and
# the GUI's lobby write them, also in programs without the network library.
target_sources(qv_core PRIVATE port/src/net/connectcode.cpp)

target_sources(qv_net PRIVATE
  port/src/net/stun.cpp
  port/src/net/nethttp_publicip.cpp)
target_link_libraries(qv_net PUBLIC CURL::libcurl)
# The defaults of "Net.Stun.Servers" and "Net.PublicIpUrl". A release build
# names public services; a build with tests names none, so no test (nor a
# test build's program left with its defaults) leaves this machine.
if(QV_TESTS)
  set(_qv_stun_default "")
  set(_qv_ipurl_default "")
else()
  set(_qv_stun_default "stun.l.google.com:19302,stun1.l.google.com:19302,stun.cloudflare.com:3478")
  set(_qv_ipurl_default "https://api.ipify.org")
endif()
set(QV_STUN_SERVERS "${_qv_stun_default}" CACHE STRING "Default STUN servers (host:port, comma-separated)")
set(QV_PUBLIC_IP_URL "${_qv_ipurl_default}" CACHE STRING "Default public-address service (HTTPS)")
if(QV_PUBLIC_IP_URL AND NOT QV_PUBLIC_IP_URL MATCHES "^https://")
  message(FATAL_ERROR "QV_PUBLIC_IP_URL must be an https:// address")
endif()
target_compile_definitions(qv_net PRIVATE
  "QV_STUN_SERVERS=\"${QV_STUN_SERVERS}\""
  "QV_PUBLIC_IP_URL=\"${QV_PUBLIC_IP_URL}\"")
# The updater's test channel (updater.cmake defines the option, on in builds
# with tests): the lookup then trusts the test's certificate authority.
if(QV_UPDATER_TEST_CHANNEL OR (NOT DEFINED QV_UPDATER_TEST_CHANNEL AND QV_TESTS))
  target_compile_definitions(qv_net PRIVATE QV_UPDATER_TEST_CHANNEL=1)
endif()

# The phrase tables' rules and the codes' round trips.
qv_test(qv_connectcode_test
  SOURCES tests/port/src/net/connectcode_test.cpp
  DEPS qv_core)
if(TARGET qv_connectcode_test)
  target_include_directories(qv_connectcode_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# The worker (also under ThreadSanitizer) against python responders on
# loopback, the message parser with the published vectors, and the address
# lookup against the HTTPS fixture.
qv_test(qv_stun_test
  SOURCES tests/port/src/net/stun_test.cpp
  DEPS ${QV_NET_DEPS}
  TIMEOUT 120
  LABELS tsan)
if(TARGET qv_stun_test)
  target_include_directories(qv_stun_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# A six-group decode beside four lookups in a hash map of the phrases.
qv_bench(qv_connectcode_bench SOURCES bench/connectcode_bench.cpp DEPS qv_core)
if(TARGET qv_connectcode_bench)
  target_include_directories(qv_connectcode_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
endif()

# Arbitrary datagrams to the STUN response reader; arbitrary text to the
# code decoders and the menu conversions.
qv_fuzz(qv_stun_fuzz SOURCES tests/fuzz/stun_fuzz.cpp DEPS ${QV_NET_DEPS})
qv_fuzz(qv_connectcode_fuzz SOURCES tests/fuzz/connectcode_fuzz.cpp DEPS qv_core)
foreach(t qv_stun_fuzz qv_connectcode_fuzz)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/port/src/net)
  endif()
endforeach()

# The released program as a dedicated server on 127.0.1.1 with two STUN
# responders: the cone line and the connect code in its log.
qv_net_program_test(qv_stun_program_test tests/port/src/net/stun_program_test.cpp TIMEOUT 300 PROCESSORS 2)
