/* Converter of pads (load type 5) files (not built yet: the bytes stay as stored). */
#include "preprocess.h"
#include "standin.h"

u8 *preprocessPadsFile(u8 *data, u32 size, u32 *outSize)
{
	STANDIN();
	(void)data;
	if (outSize) {
		*outSize = size;
	}
	return nullptr;
}
