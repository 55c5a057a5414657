# The social shell: the status indicator, the friends sidebar with its
# friend cards, invitations and connections, the add-friend and profile
# modals, the chat panel with attachments, the convert-to-mod and
# received-mod modals, and the six-tab social panel, over the friend
# services of the core library.
target_sources(qv_gui PRIVATE
  port/rastrel/gui/qvgui_friends.cpp
  port/rastrel/gui/qvgui_friends_chat.cpp
  port/rastrel/gui/qvgui_friends_panel.cpp
  port/rastrel/gui/qvgui_natdiag.cpp
  # The replays tab's view of the theater's list.
  port/rastrel/gui/qvgui_friends_replays.cpp)

find_program(QV_FRIENDS_PYTHON3 NAMES python3)

# The shell on the headless GUI over the real social store, presence and
# chat (real keys, a friend's socket on loopback), the real listening room
# and the real menu pool; the file transfer's prompts and sends, share's
# lists and requests, voice, spectating, replays, the group session's slots
# and the match state are the test's recording fakes through the linker's
# wrapping. "Open file location" runs a recording xdg-open stub first on PATH.
set(QV_GUI_FRIENDS_WRAPS
  fileTransferPendingModEnableCount fileTransferPendingModEnablePeek fileTransferPendingModEnableAccept
  fileTransferPendingModEnableDecline fileTransferSendFile fileTransferConvertMusicToMod
  shareProfileFor shareAggregateModCount shareAggregateModAt shareSendModRequest
  voiceEnabled voiceGetCaptureMode voicePttBegin voicePttEnd spectatorBeginLive
  qvguiFriendsGroupSlot groupSessionDropPeer theaterRefreshList qvguiFriendsReplayEntry
  qvguiPauseGetNormMplayerIsRunning qvguiPauseGetPaused qvguiPlaySound
  _ZN5ImGui15TextUnformattedEPKcS1_ _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_ _ZN5ImGui10BeginComboEPKcS1_i)
qv_test(qv_gui_friends_test
  SOURCES tests/port/rastrel/gui/qvgui_friends_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_friends_test)
  target_include_directories(qv_gui_friends_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui ${CMAKE_SOURCE_DIR}/tests/port/src/online)
  target_compile_definitions(qv_gui_friends_test PRIVATE QV_PYTHON3="${QV_FRIENDS_PYTHON3}")
  foreach(sym ${QV_GUI_FRIENDS_WRAPS})
    target_link_options(qv_gui_friends_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The social panel's Friends tab with 128 friends, headless at 1920 x 1080,
# beside an empty one, as a share of a 60 Hz frame.
qv_bench(qv_social_panel_bench SOURCES bench/social_panel_bench.cpp DEPS ${QV_GUI_DEPS})
if(TARGET qv_social_panel_bench)
  target_include_directories(qv_social_panel_bench PRIVATE ${CMAKE_SOURCE_DIR}/port/rastrel/gui)
endif()

# The built program's main menu opens the panel (smoke script, Xvfb).
qv_test(qv_gui_friends_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_friends_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_friends_program_test)
  add_dependencies(qv_gui_friends_program_test QorvaneVell qv_romfixture_tool)
endif()

# The NAT diagnostics window's sections and the group slots on the headless
# GUI over the real store, presence, ladder and group session; the STUN
# status and cached address are the test's through the linker's wrapping.
set(QV_GUI_NATDIAG_WRAPS
  stunGetStatus stunGetExternalIP stunGetExternalPort stunGetNatType p2pStunCachedReflexive qvguiPlaySound
  _ZN5ImGui15TextUnformattedEPKcS1_)
qv_test(qv_gui_natdiag_test
  SOURCES tests/port/rastrel/gui/qvgui_natdiag_test.cpp
  DEPS ${QV_GUI_DEPS})
if(TARGET qv_gui_natdiag_test)
  target_include_directories(qv_gui_natdiag_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src ${CMAKE_SOURCE_DIR}/port/src/input
    ${CMAKE_SOURCE_DIR}/port/rastrel/gui ${CMAKE_SOURCE_DIR}/tests/port/src/online)
  target_compile_definitions(qv_gui_natdiag_test PRIVATE QV_PYTHON3="${QV_FRIENDS_PYTHON3}")
  foreach(sym ${QV_GUI_NATDIAG_WRAPS})
    target_link_options(qv_gui_natdiag_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
endif()

# The built program's Settings tab opens the NAT diagnostics window, whose
# background fills its rectangle on screen; Escape closes it (Xvfb).
qv_test(qv_gui_natdiag_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_natdiag_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 300)
if(TARGET qv_gui_natdiag_program_test)
  add_dependencies(qv_gui_natdiag_program_test QorvaneVell qv_romfixture_tool)
endif()

# Two released programs, each under its own Xvfb and on its own address, in
# a network namespace of their own when one can be made: the sidebar's
# message and file reach the friend, whose "Open file location" runs a
# recording xdg-open stub, and who adds a python3 friend by its code.
qv_test(qv_gui_friends_pair_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_friends_pair_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 600)
if(TARGET qv_gui_friends_pair_program_test)
  add_dependencies(qv_gui_friends_pair_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_gui_friends_pair_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net
    ${CMAKE_SOURCE_DIR}/tests/port/src/online)
  target_compile_definitions(qv_gui_friends_pair_program_test PRIVATE QV_PYTHON3="${QV_FRIENDS_PYTHON3}")
endif()

# Push-to-talk voice between two released programs on SDL's disk audio
# driver: a tone on A's capture input is heard in B's playback file while
# A holds V, not after, and not while B has A muted.
qv_test(qv_gui_friends_voice_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_friends_voice_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 600)
if(TARGET qv_gui_friends_voice_program_test)
  add_dependencies(qv_gui_friends_voice_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_gui_friends_voice_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net
    ${CMAKE_SOURCE_DIR}/tests/port/src/online)
  target_compile_definitions(qv_gui_friends_voice_program_test PRIVATE QV_PYTHON3="${QV_FRIENDS_PYTHON3}")
endif()

# What friends share, between two released programs as above, each on a
# base folder (and so a mods folder) of its own: a public mod listed,
# downloaded and enabled, statistics on the open profile, and a hosted
# room's tracks on the listener's tab, all through the minute broadcast.
qv_test(qv_gui_friends_share_program_test XVFB
  SOURCES tests/port/rastrel/gui/qvgui_friends_share_program_test.cpp
  DEPS ${QV_GUI_DEPS}
  TIMEOUT 900)
if(TARGET qv_gui_friends_share_program_test)
  add_dependencies(qv_gui_friends_share_program_test QorvaneVell qv_romfixture_tool)
  target_include_directories(qv_gui_friends_share_program_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/port/src/net
    ${CMAKE_SOURCE_DIR}/tests/port/src/online)
  target_compile_definitions(qv_gui_friends_share_program_test PRIVATE QV_PYTHON3="${QV_FRIENDS_PYTHON3}")
endif()
