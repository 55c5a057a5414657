// Feeds arbitrary bytes to the skin editor's image import, on a canvas whose
// size and layer count come from the input's first bytes: the import either
// adds exactly one layer, the new active one, and reports the image and
// canvas sizes within the caps, or leaves the layers as they were with a
// "Failed: " status ("Max layers reached" exactly when 8 layers are there).
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "qvgui_skin_canvas.h"
#include "qvgui_skin_editor_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 3) {
		return 0;
	}
	const int w = 1 + data[0] % 256, h = 1 + data[1] % 256, layers = 1 + data[2] % 8;
	data += 3;
	size -= 3;
	if (skinCanvasCreate(w, h) != 0) {
		__builtin_trap();
	}
	while (skinCanvasGetNumLayers() < layers) {
		skinCanvasAddLayer();
	}
	importImageBytesToLayer(data, size, "fuzz");
	const char *status = skinEditorGetImportStatus();
	int iw = 0, ih = 0, cw = 0, ch = 0;
	if (sscanf(status, "Imported %dx%d -> %dx%d", &iw, &ih, &cw, &ch) == 4) {
		if (skinCanvasGetNumLayers() != layers + 1 || skinCanvasGetActiveLayer() != layers || cw != w || ch != h
				|| iw < 1 || ih < 1 || iw > SKIN_IMPORT_MAX_DIM || ih > SKIN_IMPORT_MAX_DIM) {
			__builtin_trap();
		}
	} else if (skinCanvasGetNumLayers() != layers
			|| (strcmp(status, "Max layers reached") == 0) != (layers == 8 && strncmp(status, "Failed: ", 8) != 0)
			|| (strcmp(status, "Max layers reached") != 0 && strncmp(status, "Failed: ", 8) != 0)) {
		__builtin_trap();
	}
	skinCanvasUpdate();
	skinCanvasDestroy();
	return 0;
}
