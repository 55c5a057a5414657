# The catalog's body and head model queries over the managers, for the
# program. Test programs that link only qv_core keep the weak least forms
# of port/src/catalog/assetcatalog_svc_standins.cpp, or their own models.
qv_library(qv_catalog_models APP SOURCES port/src/catalog/catalog_mgr_models.cpp)
