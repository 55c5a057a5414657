# The share service and the listening room of the social network, in the
# core library beside presence, chat and file transfer: the hub starts them,
# the frame loop ticks them, the friends surfaces call them. Requests are
# served through the file transfer; folder mods are packed by the mods
# library's packer (a weak reference: programs of the core alone have none).
target_sources(qv_core PRIVATE
  port/src/online/share.cpp
  port/src/online/listenroom.cpp)

find_program(QV_SHARE_PYTHON3 NAMES python3)

# Both services on a clock of the test's own, real keys, real sockets on
# loopback: the receive checks and the allowance per sender and kind, the
# friends' aggregate and statistics, the public list file read back by
# python3's json, the minute broadcasts, requests served through the real
# file transfer from the real mod manager (archives by python3's zipfile,
# folders packed by the real packer), the listening room's host, listener
# and match mute.
qv_test(qv_online_share_test
  SOURCES
    tests/fixtures/zip_fixture.cpp
    tests/port/src/online/share_test.cpp
    tests/port/src/online/listenroom_test.cpp
  DEPS qv_mods qv_assets qv_core LIBS ZLIB::ZLIB)
if(TARGET qv_online_share_test)
  target_compile_definitions(qv_online_share_test PRIVATE QV_PYTHON3="${QV_SHARE_PYTHON3}")
endif()

# Arbitrary datagrams to the receive path, raw and as frames a friend
# signed; arbitrary text to the public list loader.
qv_fuzz(qv_share_fuzz SOURCES tests/fuzz/share_fuzz.cpp DEPS qv_core)
