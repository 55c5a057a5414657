# Weapon, metadata and mission archives: every weapon slot of the authored
# weapon table as a weapon archive with its mode graphs, nested projectile
# and entity archives and embedded dependencies; the catalog's table-backed
# kinds (game modes, simulant profiles, HUD elements, materials, skins,
# effects, props, vehicles) and the solo missions as metadata archives.
# Replaces the two exporter stand-ins.
qv_library(qv_weaponexport APP
  SOURCES
    port/src/romextract_qvweapon.cpp
    port/src/romextract_qvweapon_json.cpp
    port/src/romextract_qvweapon_deps.cpp
    port/src/romextract_qvweapon_graph.cpp
    port/src/romextract_qvweapon_nested.cpp
    port/src/romextract_qvweapon_data.cpp
    port/src/romextract_qvmeta.cpp
    port/src/romextract_qvmission.cpp
  DEPS OpenSSL::Crypto)
