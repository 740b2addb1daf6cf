// MAPIAllocateBuffer, MAPIAllocateMore and MAPIFreeBuffer. Every buffer
// carries a header in front of it; a parent's header heads the chain of its
// MAPIAllocateMore pieces, so freeing the parent frees them all.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "emulation/core/call_log.h"
#include "emulation/core/faults.h"
#include "mapiemu/accounting.h"
#include "mapiemu/mapi.h"

namespace {

constexpr uint32_t kParentBuffer = 0x4D415042;  // "MAPB"
constexpr uint32_t kLinkedPiece = 0x4D41504D;   // "MAPM"
constexpr uint32_t kFreedBuffer = 0x46524545;   // "FREE"

struct alignas(std::max_align_t) BufferHeader {
    uint32_t kind;
    BufferHeader* parent;     // a piece's parent; null for a parent
    BufferHeader* nextPiece;  // a parent's first piece, a piece's next sibling
};

std::atomic<long> outstandingBuffers{0};
std::mutex piecesLock;

void* bufferOf(BufferHeader* header) { return header + 1; }
BufferHeader* headerOf(void* buffer) { return static_cast<BufferHeader*>(buffer) - 1; }

BufferHeader* allocateHeader(ULONG cbSize, uint32_t kind) {
    void* memory = std::malloc(sizeof(BufferHeader) + cbSize);
    if (!memory) return nullptr;
    auto* header = static_cast<BufferHeader*>(memory);
    header->kind = kind;
    header->parent = nullptr;
    header->nextPiece = nullptr;
    return header;
}

}  // namespace

extern "C" {

SCODE WINAPI MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer) {
    if (!lppBuffer) return MAPI_E_INVALID_PARAMETER;
    *lppBuffer = nullptr;
    HRESULT planned = mapiemu::plannedFault("MAPIAllocateBuffer");
    if (FAILED(planned)) return planned;
    BufferHeader* header = allocateHeader(cbSize, kParentBuffer);
    if (!header) return MAPI_E_NOT_ENOUGH_MEMORY;
    ++outstandingBuffers;
    *lppBuffer = bufferOf(header);
    return S_OK;
}

SCODE WINAPI MAPIAllocateMore(ULONG cbSize, LPVOID lpObject, LPVOID* lppBuffer) {
    if (!lppBuffer) return MAPI_E_INVALID_PARAMETER;
    *lppBuffer = nullptr;
    HRESULT planned = mapiemu::plannedFault("MAPIAllocateMore");
    if (FAILED(planned)) return planned;
    if (!lpObject) return MAPI_E_INVALID_PARAMETER;
    BufferHeader* parent = headerOf(lpObject);
    // A piece of a piece belongs to the same parent.
    if (parent->kind == kLinkedPiece) parent = parent->parent;
    if (parent->kind != kParentBuffer) return MAPI_E_INVALID_PARAMETER;
    BufferHeader* piece = allocateHeader(cbSize, kLinkedPiece);
    if (!piece) return MAPI_E_NOT_ENOUGH_MEMORY;
    piece->parent = parent;
    {
        std::lock_guard<std::mutex> guard(piecesLock);
        piece->nextPiece = parent->nextPiece;
        parent->nextPiece = piece;
    }
    *lppBuffer = bufferOf(piece);
    return S_OK;
}

ULONG WINAPI MAPIFreeBuffer(LPVOID lpBuffer) {
    mapiemu::noteCall("MAPIFreeBuffer");
    if (!lpBuffer) return S_OK;
    BufferHeader* header = headerOf(lpBuffer);
    // A piece goes with its parent; freeing it alone would leave the parent's
    // chain pointing at freed memory.
    if (header->kind != kParentBuffer) return static_cast<ULONG>(MAPI_E_INVALID_PARAMETER);
    BufferHeader* piece;
    {
        std::lock_guard<std::mutex> guard(piecesLock);
        piece = header->nextPiece;
        header->nextPiece = nullptr;
    }
    while (piece) {
        BufferHeader* next = piece->nextPiece;
        piece->kind = kFreedBuffer;
        std::free(piece);
        piece = next;
    }
    header->kind = kFreedBuffer;
    std::free(header);
    --outstandingBuffers;
    return S_OK;
}

long MapiEmuOutstandingBuffers(void) { return outstandingBuffers; }

}  // extern "C"
