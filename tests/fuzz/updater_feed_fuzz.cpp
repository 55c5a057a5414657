// The release feed scanner and the checksum sidecar reader take text from a
// server: neither may crash, hang or read past the text on any input.
#include <stdlib.h>
#include <string.h>
#include <string>

#include "update_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text((const char *)data, size); // the feed arrives terminated
	static release_t out[UPD_MAX_RELEASES];
	upd_feed_config feed;
	updaterFeedDefaults(&feed);
	parseReleasesJson(text.c_str(), out, UPD_MAX_RELEASES, (int)(size & 1), &feed);
	char hex[65];
	sidecarParseSha256((const char *)data, size, hex);
	return 0;
}
