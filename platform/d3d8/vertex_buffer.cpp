// IDirect3DVertexBuffer8 over GL buffer objects. Desktop: persistent, coherent
// mappings, so Lock returns the mapped storage with no GL call and a discard
// lock moves to storage no pending draw reads, with the frame fences that
// tell which. GLES (no buffer storage in WebGL 2): a system-memory copy that
// the last Unlock uploads once the waiting draws have gone out. Drawing from
// it is the device's.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d8/d3d8_private.h"

#ifdef KORVALEN_GLES

D3d8VertexBuffer::D3d8VertexBuffer(D3d8Device* device, UINT length)
    : D3d8Resource(device),
      length(length),
      lockCount(0),
      vertexArray{0, 0, 0, 0},
      name(0),
      dirtyBegin(0),
      dirtyEnd(0) {}

D3d8VertexBuffer::~D3d8VertexBuffer() {
    if (!Device()->MakeCurrent()) return;
    if (vertexArray.name) glDeleteVertexArrays(1, &vertexArray.name);
    if (name) glDeleteBuffers(1, &name);
}

HRESULT D3d8VertexBuffer::Init() {
    // Fresh storage, like Direct3D's, starts with undefined contents: zero.
    memory.reset(new (std::nothrow) BYTE[length]());
    if (!memory) return E_OUTOFMEMORY;
    return CreateGlBuffer() ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

bool D3d8VertexBuffer::CreateGlBuffer() {
    GlClearErrors();
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, length, memory.get(), GL_DYNAMIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        Trace(kTraceD3d8, "vertex buffer of %u bytes: no storage", length);
        return false;
    }
    return true;
}

void D3d8VertexBuffer::RestoreGl() {
    name = 0;
    vertexArray.name = 0;
    CreateGlBuffer();
}

HRESULT D3d8VertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (offsetToLock > length || sizeToLock > length - offsetToLock) return D3DERR_INVALIDCALL;
    // A size of 0 locks the rest of the buffer. GL copies at the upload, so
    // no draw reads this memory and every lock flag is kept by the copy.
    const UINT end = sizeToLock ? offsetToLock + sizeToLock : length;
    if (!(flags & D3DLOCK_READONLY)) {
        const bool none = dirtyBegin == dirtyEnd;
        dirtyBegin = none ? offsetToLock : std::min(dirtyBegin, offsetToLock);
        dirtyEnd = none ? end : std::max(dirtyEnd, end);
    }
    ++lockCount;
    *data = memory.get() + offsetToLock;
    return D3D_OK;
}

HRESULT D3d8VertexBuffer::Unlock() {
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    if (--lockCount == 0 && dirtyEnd > dirtyBegin) {
        // The waiting draws read the old contents: they go out first.
        Device()->MakeCurrent();
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferSubData(GL_ARRAY_BUFFER, dirtyBegin, dirtyEnd - dirtyBegin, memory.get() + dirtyBegin);
        dirtyBegin = dirtyEnd = 0;
    }
    return D3D_OK;
}

#else

D3d8VertexBuffer::D3d8VertexBuffer(D3d8Device* device, UINT length)
    : D3d8Resource(device), length(length), lockCount(0), vertexArray{0, 0, 0, 0}, slotCount(0), current(0) {
    std::memset(slots, 0, sizeof slots);
}

D3d8VertexBuffer::~D3d8VertexBuffer() {
    if (!Device()->MakeCurrent()) return;
    if (vertexArray.name) glDeleteVertexArrays(1, &vertexArray.name);
    for (size_t i = 0; i < slotCount; ++i) {
        // Deleting a mapped buffer unmaps it; GL keeps the storage until
        // draws still reading it are done.
        glDeleteBuffers(1, &slots[i].name);
    }
}

HRESULT D3d8VertexBuffer::Init() { return AddSlot() ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY; }

bool D3d8VertexBuffer::AddSlot() {
    if (slotCount == kMaxSlots) return false;
    const GLbitfield kAccess = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    Slot& slot = slots[slotCount];
    GlClearErrors();
    glGenBuffers(1, &slot.name);
    glBindBuffer(GL_ARRAY_BUFFER, slot.name);
    glBufferStorage(GL_ARRAY_BUFFER, length, nullptr, kAccess);
    if (glGetError() == GL_NO_ERROR)
        slot.data = static_cast<BYTE*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, length, kAccess));
    if (!slot.data) {
        Trace(kTraceD3d8, "vertex buffer of %u bytes: no storage", length);
        glDeleteBuffers(1, &slot.name);
        slot.name = 0;
        return false;
    }
    // Fresh storage, like Direct3D's, starts with undefined contents: zero.
    std::memset(slot.data, 0, length);
    slot.lastFrame = UINT64_MAX;
    ++slotCount;
    return true;
}

HRESULT D3d8VertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (offsetToLock > length || sizeToLock > length - offsetToLock) return D3DERR_INVALIDCALL;
    D3d8Device* device = Device();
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

HRESULT D3d8VertexBuffer::Unlock() {
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    --lockCount;  // coherent mapping: the writes are already visible to GL
    return D3D_OK;
}

GlFrameFences::GlFrameFences() {
    for (size_t i = 0; i < kFrameFences; ++i) {
        fences[i] = nullptr;
        fenceFrames[i] = 0;
    }
}

void GlFrameFences::Destroy() {
    for (GLsync& fence : fences) {
        if (fence) glDeleteSync(fence);
        fence = nullptr;
    }
}

static void WaitFence(GLsync fence) {
    const GLuint64 kSecond = 1000000000;
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond) == GL_TIMEOUT_EXPIRED) {
    }
}

void GlFrameFences::EndFrame(uint64_t frame) {
    // The fence this one replaces is waited for first, so a frame older than
    // the ring is known to be done.
    size_t i = frame % kFrameFences;
    if (fences[i]) {
        WaitFence(fences[i]);
        glDeleteSync(fences[i]);
    }
    fences[i] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    fenceFrames[i] = frame;
}

bool GlFrameFences::Done(uint64_t frame, uint64_t currentFrame) {
    if (frame == UINT64_MAX) return true;     // never drawn
    if (frame >= currentFrame) return false;  // not even fenced yet
    size_t i = frame % kFrameFences;
    if (!fences[i] || fenceFrames[i] != frame) return true;  // older than the ring
    GLenum status = glClientWaitSync(fences[i], 0, 0);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

void GlFrameFences::Wait(uint64_t frame, uint64_t currentFrame) {
    if (frame == UINT64_MAX) return;
    if (frame >= currentFrame) {
        glFinish();  // drawn in this frame: no fence yet
        return;
    }
    size_t i = frame % kFrameFences;
    if (fences[i] && fenceFrames[i] == frame) WaitFence(fences[i]);
}

#endif
