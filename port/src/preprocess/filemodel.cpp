/* Converters of model and first-person weapon model files (not built yet: the bytes stay as stored). */
#include "preprocess.h"
#include "standin.h"

u8 *preprocessModelFile(u8 *data, u32 size, u32 *outSize)
{
	STANDIN();
	(void)data;
	if (outSize) {
		*outSize = size;
	}
	return nullptr;
}

u8 *preprocessGunFile(u8 *data, u32 size, u32 *outSize)
{
	STANDIN();
	(void)data;
	if (outSize) {
		*outSize = size;
	}
	return nullptr;
}
