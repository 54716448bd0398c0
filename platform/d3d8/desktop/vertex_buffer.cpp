// IDirect3DVertexBuffer8 as OpenGL buffer objects with persistent, coherent
// mappings: Lock returns the mapped storage with no GL call; a discard lock
// moves to storage no pending draw reads. Drawing from it is the device's.
#include <cstring>

#include "platform/d3d8/desktop/gl_private.h"

GlVertexBuffer::GlVertexBuffer(GlDevice* device, UINT length)
    : GlResource(device), length(length), slotCount(0), current(0), lockCount(0) {
    memset(slots, 0, sizeof slots);
}

GlVertexBuffer::~GlVertexBuffer() {
    Device()->MakeCurrent();
    for (size_t i = 0; i < slotCount; ++i) {
        // Deleting a mapped buffer unmaps it; OpenGL keeps the storage until
        // draws still reading it are done.
        g_gl.DeleteBuffers(1, &slots[i].name);
    }
}

bool GlVertexBuffer::Init() { return AddSlot(); }

bool GlVertexBuffer::AddSlot() {
    if (slotCount == kMaxSlots) return false;
    const GLbitfield kAccess = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    Slot& slot = slots[slotCount];
    while (glGetError() != GL_NO_ERROR) {
    }
    g_gl.GenBuffers(1, &slot.name);
    g_gl.BindBuffer(GL_ARRAY_BUFFER, slot.name);
    g_gl.BufferStorage(GL_ARRAY_BUFFER, length, nullptr, kAccess);
    if (glGetError() == GL_NO_ERROR)
        slot.data = static_cast<BYTE*>(g_gl.MapBufferRange(GL_ARRAY_BUFFER, 0, length, kAccess));
    if (!slot.data) {
        Trace(kTraceGl, "vertex buffer of %u bytes: no storage", length);
        g_gl.DeleteBuffers(1, &slot.name);
        slot.name = 0;
        return false;
    }
    // Fresh storage, like Direct3D's, starts with undefined contents: zero.
    memset(slot.data, 0, length);
    slot.lastFrame = UINT64_MAX;
    ++slotCount;
    return true;
}

HRESULT GlVertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (offsetToLock > length || sizeToLock > length - offsetToLock) return D3DERR_INVALIDCALL;
    GlDevice* device = Device();
    GlFrameFences& fences = device->Fences();
    uint64_t frame = device->Frame();
    if ((flags & D3DLOCK_DISCARD) && lockCount == 0) {
        // Keep the storage if nothing still reads it, else the next idle slot,
        // else a new slot, else wait for the oldest.
        size_t chosen = kMaxSlots;
        for (size_t i = 0; i < slotCount && chosen == kMaxSlots; ++i) {
            size_t candidate = (current + i) % slotCount;
            if (fences.Done(slots[candidate].lastFrame, frame)) chosen = candidate;
        }
        if (chosen == kMaxSlots) {
            if (AddSlot()) {
                chosen = slotCount - 1;
            } else {
                chosen = (current + 1) % slotCount;
                device->FlushDraws();
                fences.Wait(slots[chosen].lastFrame, frame);
            }
        }
        if (chosen != current) {
            current = chosen;
            device->StreamStorageMoved(this);
        }
    } else if (!(flags & (D3DLOCK_NOOVERWRITE | D3DLOCK_READONLY))) {
        // A plain lock may rewrite what pending draws read: wait for them.
        device->FlushDraws();
        fences.Wait(slots[current].lastFrame, frame);
    }
    ++lockCount;
    *data = slots[current].data + offsetToLock;
    return D3D_OK;
}

HRESULT GlVertexBuffer::Unlock() {
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    --lockCount;  // coherent mapping: the writes are already visible to GL
    return D3D_OK;
}
