# Weapon archives: every weapon slot of the authored weapon table as a
# weapon archive with its mode graphs, nested projectile and entity
# archives and embedded dependencies (replaces the exporter stand-in).
qv_library(qv_weaponexport APP
  SOURCES
    port/src/romextract_qvweapon.cpp
    port/src/romextract_qvweapon_json.cpp
    port/src/romextract_qvweapon_deps.cpp
    port/src/romextract_qvweapon_graph.cpp
    port/src/romextract_qvweapon_nested.cpp
    port/src/romextract_qvweapon_data.cpp
  DEPS OpenSSL::Crypto)
