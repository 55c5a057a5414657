# Menu engine II: the item types and the item contract, option lists and
# dropdowns, the keyboard item, the display items and the bounded formatter
# of bank texts.
target_sources(qv_engine PRIVATE
  src/game/menus/menuitem.cpp
  src/game/menus/menuitemlist.cpp
  src/game/menus/menuitemkeyboard.cpp
  src/game/menus/menuitemdisplay.cpp
  src/game/menus/menuformat.cpp
  # Weak fallbacks: the game mode without the network library and the
  # training texts without the solo library.
  src/game/menus/menuitem_standins.cpp)

# The real engine (stack, layout, items) over the menu tests' neighbours,
# wrapped as in qv_menu_test but with the items' own initialisation, and the
# real input module under SDL's dummy video driver for physical typing.
# (engine_menu.cmake is read before this module.)
# The match's rankings and participants answer from the display tests' fake match.
set(QV_MENUITEM_TEST_WRAPS ${QV_MENU_TEST_WRAPS} menuPlaySound
  mpGetPlayerRankings mpGetTeamRankings mpGetNumChrs mpIsParticipantActive mpParticipantConfig)
list(REMOVE_ITEM QV_MENUITEM_TEST_WRAPS menuitemInit menuBriefingObjectiveName menuBriefingObjectiveDifficulties)
# The objectives' statuses answer from the display tests' fake table.
list(APPEND QV_MENUITEM_TEST_WRAPS objectiveCheck)

qv_test(qv_menuitem_test
  SOURCES
    tests/src/game/menus/menuitem_test.cpp
    tests/src/game/menus/menuitemlist_test.cpp
    tests/src/game/menus/menuitemkeyboard_test.cpp
    tests/src/game/menus/menuitemdisplay_test.cpp
    tests/src/game/menus/menuformat_test.cpp
    tests/src/game/menus/menuitem_fixture.cpp
    tests/src/game/menus/menu_fixture.cpp
  DEPS qv_engine qv_core)
if(TARGET qv_menuitem_test)
  foreach(sym ${QV_MENUITEM_TEST_WRAPS})
    target_link_options(qv_menuitem_test PRIVATE -Wl,--wrap=${sym})
  endforeach()
  # The input module's test helpers (SDL events through its event watch).
  target_include_directories(qv_menuitem_test PRIVATE ${CMAKE_SOURCE_DIR}/port/src/input)
endif()

qv_fuzz(qv_menuformat_fuzz SOURCES tests/fuzz/menuformat_fuzz.cpp DEPS qv_engine qv_core)
