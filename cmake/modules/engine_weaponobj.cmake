# Weapon objects (slots, creation for characters, hands, muzzle flash, proximity
# table, remote detonation, the fuse tick), hats and run-time ammo crates.
qv_library(qv_weaponobj APP
  SOURCES
    src/game/weaponobj.cpp
    src/game/weaponobj_tick.cpp
    src/game/hat.cpp
    # STANDIN: explosions of objects, nerve-bomb storms, projectile records, the detonator animation, bolt beams.
    src/game/weaponobj_standins.cpp
  DEPS qv_core)
