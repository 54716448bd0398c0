// D3d8Resource: the reference counts shared by the device's textures, vertex
// buffers and surfaces, and the reference each keeps on its device. Nothing
// GL here; each resource frees its own GL objects.
#include "platform/d3d8/d3d8_private.h"

D3d8Resource::D3d8Resource(D3d8Device* owner) : device(owner), refs(1), bindings(0) {
    device->AddRef();
#ifdef KORVALEN_GLES
    device->AddResource(this);
#endif
}

D3d8Resource::~D3d8Resource() {
#ifdef KORVALEN_GLES
    device->RemoveResource(this);
#endif
}

ULONG D3d8Resource::AddRefResource() {
    if (refs++ == 0) device->AddRef();
    return refs;
}

ULONG D3d8Resource::ReleaseResource() {
    ULONG left = --refs;
    if (left == 0) {
        // The device outlives the deletion: its context must still exist.
        D3d8Device* owner = device;
        if (bindings == 0) delete this;
        owner->Release();
    }
    return left;
}

void D3d8Resource::Unbind() {
    if (--bindings == 0 && refs == 0) delete this;
}
