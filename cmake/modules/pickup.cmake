# Pickups: quantities per ammunition type and the ticks of crates and weapons under other props.
qv_library(qv_pickup APP
  SOURCES
    src/game/props/pickup.cpp
    src/game/props/pickup_text.cpp
    src/game/props/pickup_collect.cpp
    src/game/props/pickup_sound.cpp
    # STANDIN: the weapon objects' tick.
    src/game/props/pickup_standins.cpp
  DEPS qv_core)

# Quantities and messages against an independent table, the ammunition pickup and the crate tick on the
# small object stage; the bank, the reserves, the inventory and messages answered by the test.
qv_test(qv_pickup_test
  SOURCES
    tests/src/game/props/pickup_test.cpp
    tests/fixtures/obj_wraps.cpp
    tests/fixtures/tilebuilder.cpp
    tests/fixtures/objdamage_links.cpp
  DEPS qv_pickup qv_objdamage qv_propobj qv_chr qv_stagedata qv_engine qv_core)
if(TARGET qv_pickup_test)
  foreach(fn explosionCreateComplex weaponFindById langGet playerGetCount bgunGetReservedAmmoCount
      bgunGetCapacityByAmmotype bgunSetAmmoQuantity invGiveSingleWeapon hudmsgCreateWithFlags ammotypePlayPickupSound
      invHasSingleWeaponIncAllGuns invGiveProp invGiveWeaponsByProp invGetPickupTextByObj invGetPickupTextByWeaponNum
      statIncrement cdTestLos05 playerGetShieldFrac playerSetShieldFrac playerSndStart weaponPlayPickupSound
      weaponGetEntityGraphForGameplay)
    target_link_options(qv_pickup_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
  find_program(QV_PICKUP_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  target_compile_definitions(qv_pickup_test PRIVATE QV_PYTHON3="${QV_PICKUP_PYTHON3}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
