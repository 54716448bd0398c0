// GlResource: the reference counts shared by the device's textures, vertex
// buffers and surfaces, and the reference each keeps on its device. Nothing
// GL here; each resource frees its own GL objects.
#include "platform/d3d8/desktop/gl_private.h"

GlResource::GlResource(GlDevice* owner) : device(owner), refs(1), bindings(0) { device->AddRef(); }

GlResource::~GlResource() {}

ULONG GlResource::AddRefResource() {
    if (refs++ == 0) device->AddRef();
    return refs;
}

ULONG GlResource::ReleaseResource() {
    ULONG left = --refs;
    if (left == 0) {
        // The device outlives the deletion: its context must still exist.
        GlDevice* owner = device;
        if (bindings == 0) delete this;
        owner->Release();
    }
    return left;
}

void GlResource::Bind() { ++bindings; }

void GlResource::Unbind() {
    if (--bindings == 0 && refs == 0) delete this;
}
