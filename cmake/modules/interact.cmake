# Interaction: the use search over the props on screen, the use action by prop type and network role, and
# the use prompt.
qv_library(qv_interact APP
  SOURCES
    src/game/props/propinteract.cpp
    # Weak fallbacks for programs without the training modes or the match scenarios: the hub's tour, holo
    # training and the used-prop reaction.
    src/game/props/propinteract_standins.cpp
  DEPS qv_core)

# The search, the use action and the prompt against neighbours answered by the test.
qv_test(qv_interact_test
  SOURCES tests/src/game/props/propinteract_test.cpp
  DEPS qv_interact qv_engine qv_core)
if(TARGET qv_interact_test)
  target_include_directories(qv_interact_test PRIVATE ${CMAKE_SOURCE_DIR}/src/game)
  foreach(fn objFindByTagId objIsHealthy bmoveGetCrouchPos bmoveGetHoverbike cdTestLos06 doorTestForInteract
      propdoorInteract propExecuteTickOperation func0f0f85e0 func0f0fd494 sndStart playerSndStart alarmIsActive
      alarmActivate alarmDeactivate propPickupByPlayer currentPlayerTryMountHoverbike bmoveGrabProp doorCallLift
      invGiveSingleWeapon thrownLaptopLatchGet mpPlayerGetIndex bgunGetAmmoTypeForWeapon bgunGetReservedAmmoCount
      bgunSetAmmoQuantity optionsGetControlMode langGet invGetTextOverrideForObj actionmapGetEffectiveHoldMs
      actionmapGetInteractHoldExtraTerminalMs dtGetData frIsInTraining scenarioHandleActivatedProp)
    target_link_options(qv_interact_test PRIVATE -Wl,--wrap=${fn})
  endforeach()
endif()
