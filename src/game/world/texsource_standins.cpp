/*
 * Texture sources of the mods subsystem, least form: no public image and no
 * legacy blob for any texture, so every texture comes from the ROM's texture
 * data segment. Tests install their own sources through texSetSourceHooks.
 * The mods subsystem replaces these with the asset catalog's images and the
 * mod files' blobs.
 */
#include <stdlib.h>

#include "game/tex.h"
#include "standin.h"

static texrgba32sourcefn s_Rgba32Fn;
static texblobsourcefn s_BlobFn;

extern "C" void texSetSourceHooks(texrgba32sourcefn rgba32, texblobsourcefn blob)
{
	s_Rgba32Fn = rgba32;
	s_BlobFn = blob;
}

extern "C" s32 modTextureLoadRgba32Source(s32 texturenum, modtexrgba32source *source)
{
	STANDIN();
	return s_Rgba32Fn ? s_Rgba32Fn(texturenum, source) : 0;
}

extern "C" void modTextureFreeRgba32Source(modtexrgba32source *source)
{
	STANDIN();
	if (source) {
		free(source->pixels);
		*source = modtexrgba32source{};
	}
}

extern "C" s32 modTextureLoad(s32 texturenum, void *buffer, s32 buffersize)
{
	STANDIN();
	return s_BlobFn ? s_BlobFn(texturenum, buffer, buffersize) : 0;
}
