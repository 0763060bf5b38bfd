/*
 * Allocates, resizes and frees raw blocks, throwing std::bad_alloc on failure. On Linux the size
 * alone tells a malloc block from a mapping, so callers must hand back the exact size they last
 * asked for.
 */
#include "uPodArray.h"

#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// Smaller blocks come from malloc; larger ones are mappings of their own.
constexpr size_t MappedBlock = 1 << 20;

void AdviseHugePages(void *Block, size_t Bytes)
{
    madvise(Block, Bytes, MADV_HUGEPAGE); // a hint: without huge pages it still works
}

void *Map(size_t Bytes)
{
    void *Block = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with this value, not with null.
    if (Block == MAP_FAILED)
        throw std::bad_alloc();
    AdviseHugePages(Block, Bytes);
    return Block;
}
#endif

void *Checked(void *Block)
{
    if (!Block)
        throw std::bad_alloc();
    return Block;
}

} // namespace

void *AllocateBlock(size_t Bytes)
{
#ifdef Q_OS_LINUX
    if (Bytes >= MappedBlock)
        return Map(Bytes);
#endif
    return Checked(std::malloc(Bytes));
}

void *ResizeBlock(void *Block, size_t OldBytes, size_t NewBytes)
{
#ifdef Q_OS_LINUX
    if (OldBytes >= MappedBlock) {
        void *Moved = mremap(Block, OldBytes, NewBytes, MREMAP_MAYMOVE);
        if (Moved == MAP_FAILED)
            throw std::bad_alloc();
        // Repeated after growth so that the added pages are covered too.
        AdviseHugePages(Moved, NewBytes);
        return Moved;
    }
    // Crossing the limit, say from 512 KiB to 1 MiB, changes the kind of block and costs one copy.
    if (NewBytes >= MappedBlock) {
        void *Mapped = Map(NewBytes);
        std::memcpy(Mapped, Block, OldBytes);
        std::free(Block);
        return Mapped;
    }
#else
    Q_UNUSED(OldBytes);
#endif
    // On failure realloc leaves the old block intact, and TPodArray has not changed its fields
    // yet, so it keeps its contents.
    return Checked(std::realloc(Block, NewBytes));
}

void FreeBlock(void *Block, size_t Bytes)
{
#ifdef Q_OS_LINUX
    if (Bytes >= MappedBlock) {
        munmap(Block, Bytes);
        return;
    }
#else
    Q_UNUSED(Bytes);
#endif
    std::free(Block);
}
