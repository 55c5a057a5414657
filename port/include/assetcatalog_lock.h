#ifndef QV_ASSETCATALOG_LOCK_H
#define QV_ASSETCATALOG_LOCK_H
/*
 * The catalog's own lock, for a module that calls into the catalog while it
 * holds a lock of its own and that the catalog calls under this one (the
 * behaviour graph registry): that module takes this lock before its own, so
 * the two are always taken in one order.
 */
#include <mutex>

std::recursive_mutex &assetCatalogLock(void);

#endif
