/*
 * The glTF animation summary reader, least form: no animation source is
 * read yet, so the animation mode of the readable compile fails cleanly.
 */
#include <stdio.h>
#include <string.h>

#include "modasset_gltf.h"
#include "standin.h"

s32 parseGltfLikeAnimationInfo(const char *path, const void *bytes, size_t size, gltf_animation_info *info)
{
	STANDIN();
	if (info) {
		memset(info, 0, sizeof(*info));
		snprintf(info->error, sizeof(info->error), "line=0 gltf_animation_reader_unavailable");
	}
	return 0;
}
