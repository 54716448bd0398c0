// Reading a whole image file into memory, with a size limit, so that the
// decoders work on bytes alone. Knows nothing about image formats.
#include <cstdio>
#include <new>

#include "platform/d3dx/d3dx_private.h"
#include "platform/d3dx8.h"
#include "platform/files.h"

HRESULT ReadFileBytes(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (path == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Only a regular file: a FIFO or a device would block or never end.
    std::FILE* file = OpenReadFile(path);
    if (file == nullptr) {
        return D3DXERR_INVALIDDATA;
    }
    // Read in blocks rather than trusting a size from fseek/ftell: a file that
    // grows meanwhile has no reliable size, and the limit must hold.
    HRESULT hr = S_OK;
    uint8_t block[64 * 1024];
    try {
        for (;;) {
            const size_t got = std::fread(block, 1, sizeof block, file);
            if (got > maxBytes - bytes->size()) {
                hr = D3DXERR_INVALIDDATA;
                break;
            }
            bytes->insert(bytes->end(), block, block + got);
            if (got < sizeof block) {
                if (std::ferror(file)) {
                    hr = D3DXERR_INVALIDDATA;
                }
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    std::fclose(file);
    if (FAILED(hr)) {
        bytes->clear();
        bytes->shrink_to_fit();
    }
    return hr;
}
