#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A growable array of plain values in one block of memory. Whole files live in these, so the
// block grows with realloc (which moves large blocks by remapping, not copying) and asks for
// transparent huge pages: touching fresh 4 KiB pages one by one costs more than the conversion.
// Asks the system to back a large block with huge pages; a hint only.
void AdviseHugePages(void *Data, size_t Bytes);

template<typename T> class TPodArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodArray() = default;
    TPodArray(const TPodArray &) = delete;
    TPodArray &operator=(const TPodArray &) = delete;
    TPodArray(TPodArray &&Other) noexcept { Swap(Other); }
    TPodArray &operator=(TPodArray &&Other) noexcept
    {
        TPodArray(std::move(Other)).Swap(*this);
        return *this;
    }
    ~TPodArray() { std::free(FData); }

    T *Data() { return FData; }
    const T *Data() const { return FData; }
    qsizetype Size() const { return FSize; }
    qsizetype Capacity() const { return FCapacity; }
    T &operator[](qsizetype Index) { return FData[Index]; }
    const T &operator[](qsizetype Index) const { return FData[Index]; }
    T &Last() { return FData[FSize - 1]; }

    // Frees the memory, not just the values.
    void Clear() { TPodArray().Swap(*this); }

    void Reserve(qsizetype Capacity)
    {
        if (Capacity > FCapacity)
            Grow(Capacity);
    }
    void Resize(qsizetype Size)
    {
        Reserve(Size);
        FSize = Size;
    }
    void Append(T Item)
    {
        if (FSize == FCapacity)
            Grow(FSize + 1);
        FData[FSize++] = Item;
    }
    void Append(const T *Items, qsizetype Count)
    {
        if (FSize + Count > FCapacity)
            Grow(FSize + Count);
        std::memcpy(FData + FSize, Items, size_t(Count) * sizeof(T));
        FSize += Count;
    }

    void Swap(TPodArray &Other) noexcept
    {
        std::swap(FData, Other.FData);
        std::swap(FSize, Other.FSize);
        std::swap(FCapacity, Other.FCapacity);
    }

private:
    void Grow(qsizetype MinCapacity)
    {
        qsizetype Capacity = qMax(qMax(MinCapacity, FCapacity + FCapacity / 2), qsizetype(16));
        auto *Data = static_cast<T *>(std::realloc(FData, size_t(Capacity) * sizeof(T)));
        if (!Data)
            throw std::bad_alloc();
        FData = Data;
        FCapacity = Capacity;
        AdviseHugePages(FData, size_t(Capacity) * sizeof(T));
    }

    T *FData = nullptr;
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
};
