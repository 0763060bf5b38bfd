#include "uPodArray.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void AdviseHugePages(void *Data, size_t Bytes)
{
#ifdef Q_OS_LINUX
    constexpr uintptr_t HugePage = 2 * 1024 * 1024;
    if (Bytes < 2 * HugePage)
        return;
    uintptr_t Begin = (reinterpret_cast<uintptr_t>(Data) + HugePage - 1) & ~(HugePage - 1);
    uintptr_t End = (reinterpret_cast<uintptr_t>(Data) + Bytes) & ~(HugePage - 1);
    if (End > Begin)
        madvise(reinterpret_cast<void *>(Begin), End - Begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(Data);
    Q_UNUSED(Bytes);
#endif
}
