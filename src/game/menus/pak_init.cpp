/*
 * The EEPROM image's backup. Recreating the file system loses every file, so an existing image file is
 * first copied beside itself as "<name>.bak-<UTC time>" and a warning names
 * the copy.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bootsvc.h"
#include "fs.h"
#include "pak_local.h"
#include "oscalls.h"
#include "platform.h"
#include "system.h"

namespace {

/* "YYYYMMDDTHHMMSSZ" for a time in seconds since 1970 (proleptic Gregorian). */
void s_utcStamp(s64 secs, char *out, size_t outsize)
{
	s64 days = secs / 86400;
	const s64 rem = secs % 86400;
	days += 719468;
	const s64 era = days / 146097;
	const s64 doe = days - era * 146097;
	const s64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
	const s64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
	const s64 mp = (5 * doy + 2) / 153;
	const s64 day = doy - (153 * mp + 2) / 5 + 1;
	const s64 month = mp < 10 ? mp + 3 : mp - 9;
	const s64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
	snprintf(out, outsize, "%04d%02d%02dT%02d%02d%02dZ", (int)(year % 10000), (int)month, (int)day, (int)(rem / 3600),
		(int)(rem / 60 % 60), (int)(rem % 60));
}

} // namespace

extern "C" s32 pakBackupEepromImage(void)
{
	if (!eepromPath[0]) {
		osEepromSetPath();
	}
	char full[1025];
	fsFullPath(eepromPath, full, sizeof(full));
	if (platFileSize(full) < 0) {
		return 0;
	}
	// Seconds since 1970 from the platform's clock ("%s"), spelled out in UTC here.
	char secs[32];
	platLocalTimeString(secs, sizeof(secs), "%s");
	char stamp[64];
	s_utcStamp(strtoll(secs, nullptr, 10), stamp, sizeof(stamp));
	char copy[1200];
	snprintf(copy, sizeof(copy), "%s.bak-%s", full, stamp);
	for (s32 n = 1; platFileSize(copy) >= 0 && n < 100; n++) {
		snprintf(copy, sizeof(copy), "%s.bak-%s-%d", full, stamp, n);
	}
	if (platCopyFile(full, copy) != 0) {
		sysLogPrintf(LOG_ERROR, "SAVE: could not copy the EEPROM image `%s` to `%s` before recreating it", full,
			copy);
		return 0;
	}
	sysLogPrintf(LOG_WARNING, "SAVE: the save file system is recreated; the previous image was copied to `%s`",
		copy);
	return 1;
}
