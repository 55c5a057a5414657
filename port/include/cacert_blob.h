#ifndef QV_CACERT_BLOB_H
#define QV_CACERT_BLOB_H
/*
 * The built-in bundle of public root certificates (PEM), handed to libcurl
 * as an in-memory CA blob by the TLS set-up of both updaters. Generated at
 * build time from the build machine's certificate bundle.
 */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const unsigned char cacert_pem_data[];
extern const size_t cacert_pem_size;

#ifdef __cplusplus
}
#endif

#endif
