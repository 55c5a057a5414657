/* Asset references in network messages: an asset travels as its session wire id, 0 for none. */
#include "assetcatalog.h"
#include "netbuf.h"

void catalogWriteAssetRef(struct netbuf *buf, u16 sessionId)
{
	netbufWriteU16(buf, sessionId);
}

u16 catalogReadAssetRef(struct netbuf *buf)
{
	return netbufReadU16(buf);
}
